// processLife: target prefixes, objects without actor, unknown opcodes, the "[LIFE]" lines of
// damaged scripts, the repairs, native scripts and found lives.
#include "lifeWorld.h"
#include "world/world.h"

#include "support/pakWriter.h"
#include "world/life/lifeOpcodes.h"
#include "world/life/nativeLifeScripts.h"
#include "world/collisionBoxes.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/objectPlacement.h"
#include "render/render.h"

namespace {

// Small life scripts run here through processLife, and the tests look at what each leaves behind
// in actors, world object records, variables and the log. The fixture offers three kinds of
// target: the script's own actor in slot 0, another actor in slot 6, and kLoose, which has only
// its record. A common method is to put a plain VAR or MESSAGE after the instruction under test:
// it takes effect only if exactly the right number of words was read before it. Later tests cover
// damaged scripts, repairs, native replacements and found lives, where one run starts another and
// both must leave the current actor as they found it.
struct TargetWorld : LifeWorld {
    explicit TargetWorld(int game) : LifeWorld(game) {
        addActor(0, kSelf).room = 7;
        addActor(6, kTarget).room = 8;
        worldObjects[kLoose].foundFlag = 0x6001;
        worldObjects[kLoose].flags = 0x0400;
    }
};

TEST(LifeTargets, APrefixRunsOnTheTargetAndRestoresTheCurrentActor) {
    for (int game : {0, 1, 4}) {
        TargetWorld world(game);
        // Both actors end up with the invalid mode 9, one set here and one by the script. If the
        // repair after MOVE acted on the wrong actor, this 9 would turn into 1.
        actors[0].trackMode = 9;
        LifeAssembler a(game);
        a.opOn(kTarget, 15).word(9).word(0);  // MOVE on the target: its repair acts on the target
        // The prefix moves currentActor but not lifeActor, which the expressions read. ROOM
        // therefore gives 7, the room of slot 0, although the instruction runs on the actor in
        // room 8.
        a.opOn(kTarget, 19).word(0).test(31); // VAR 0 = ROOM: the expression reads the script's own actor
        a.end();
        world.load({a});
        const std::string log = world.run(0);
        EXPECT_EQ(actors[6].trackMode, 1) << game;
        EXPECT_EQ(actors[0].trackMode, 9) << game;
        EXPECT_TRUE(contains(log, "[LIFE] Movement mode 9 out of range (life 0, object 4): manual")) << log;
        EXPECT_EQ(vars[0], 7) << game;
        EXPECT_EQ(currentActor, &actors[0]);
        EXPECT_EQ(currentActorIndex, 0);
        EXPECT_EQ(lifeActor, &actors[0]);
    }
}

TEST(LifeTargets, EndWithAPrefixStopsTheRunAndRestoresTheCurrentActor) {
    TargetWorld world(2);
    LifeAssembler a(2);
    // END leaves the run while the target is still current, so the way out has to put slot 0 back
    // as an ordinary instruction does.
    a.opOn(kTarget, 12).setVar(0, 1).end();
    world.load({a});
    world.run(0);
    EXPECT_EQ(vars[0], 0);
    EXPECT_EQ(currentActorIndex, 0);
    EXPECT_EQ(currentActor, &actors[0]);
}

TEST(LifeTargets, TargetMinusOneDropsOnlyTheOpcodeAndTargetWords) {
    TargetWorld world(1);
    LifeAssembler a(1);
    // Dropping two words puts the cursor on the opcode of setVar. Had the operands of the dropped
    // VAR been skipped as well, this whole instruction would be lost and variable 1 would not
    // become 6.
    a.opOn(-1, 19).setVar(1, 6).end(); // the VAR is dropped; the next word is an opcode again
    world.load({a});
    const std::string log = world.run(0);
    EXPECT_TRUE(contains(log, "[LIFE] Unsupported newVar = -1\n"));
    EXPECT_EQ(vars[1], 6);
}

TEST(LifeTargets, ATargetOutsideTheWorldObjectsIsSkippedWithItsOperands) {
    TargetWorld world(0);
    LifeAssembler a(0);
    // Unlike target -1, a number outside the objects costs the instruction its operands too: the
    // index 2 and the literal 9 are stepped over, variable 2 stays 0 and the next VAR runs.
    a.opOn(500, 19).word(2).lit(9).setVar(1, 6).end();
    world.load({a});
    const std::string log = world.run(0);
    EXPECT_TRUE(contains(log, "[LIFE] target prefix: world object 500 out of bounds (size 12)")) << log;
    EXPECT_EQ(vars[2], 0);
    EXPECT_EQ(vars[1], 6);
}

TEST(LifeWithoutActor, OpcodesWriteTheWorldObjectRecord) {
    for (int game : {0, 3}) {
        TargetWorld world(game);
        WorldObject& o = worldObjects[kLoose];
        // The frame starts at a value other than 0, so that the games which restart it with
        // ANIM_ONCE can be told from the first one, which does not.
        o.frame = 5;
        LifeAssembler a(game);
        a.opOn(kLoose, 1).word(11).word(12);                        // ANIM_ONCE
        a.opOn(kLoose, 3).lit(21);                                  // BODY
        a.opOn(kLoose, 15).word(2).word(33);                        // MOVE
        a.opOn(kLoose, 24).word(1);                                 // LIFE_MODE
        a.opOn(kLoose, 31).word(44);                                // LIFE
        a.opOn(kLoose, 40).word(0x0FFF);                            // TYPE
        a.opOn(kLoose, 47).word(1).word(2).word(3).word(4).word(5); // STAGE
        a.opOn(kLoose, 74).word(6).word(7).word(8);                 // ANGLE
        a.opOn(kLoose, 54).word(1);                                 // TEST_COL
        a.opOn(kLoose, 48).word(61);                                // FOUND_NAME
        a.opOn(kLoose, 55).word(62);                                // FOUND_BODY
        a.opOn(kLoose, 49).word(0x0003);                            // FOUND_FLAG
        a.opOn(kLoose, 67).word(64);                                // FOUND_WEIGHT
        a.opOn(kLoose, 28);                                         // START_CHRONO
        world.load({a.end()});
        const std::string log = world.run(0);
        // An empty log shows that none of these opcodes was refused for want of an actor,
        // START_CHRONO included, which has no field checked below.
        EXPECT_EQ(log, "") << game;
        EXPECT_EQ(o.anim, 11);
        EXPECT_EQ(o.animInfo, 12);
        EXPECT_EQ(o.animType, 0);
        EXPECT_EQ(o.frame, game == VELD1 ? 5 : 0); // the first game leaves the frame as it was
        EXPECT_EQ(o.body, 21);
        EXPECT_EQ(o.trackMode, 2);
        EXPECT_EQ(o.trackNumber, 33);
        EXPECT_EQ(o.lifeMode, 1);
        EXPECT_EQ(o.life, 44);
        // TYPE replaces only the bits in 0x01D1: 0x0400 & 0xFE2E keeps 0x0400, 0x0FFF & 0x01D1
        // adds 0x01D1, and with 0x20 set the record ends at 0x05F1.
        EXPECT_EQ(o.flags, uint16_t(((0x0400 & 0xFE2E) + (0x0FFF & 0x01D1)) | 0x20)); // bit 0x400 kept
        EXPECT_EQ(o.floor, 1);
        EXPECT_EQ(o.room, 2);
        EXPECT_EQ(o.x, 3);
        EXPECT_EQ(o.z, 5);
        EXPECT_EQ(o.gamma, 8);
        EXPECT_EQ(o.foundName, 61);
        EXPECT_EQ(o.foundBody, 62);
        // The record began at 0x6001: the operand 3 changes the low bits, and the bits of 0x6000
        // stay.
        EXPECT_EQ(o.foundFlag, 0x6003);
        // The weight has no field of its own here; it is kept in trackPosition.
        EXPECT_EQ(o.trackPosition, 64);
        EXPECT_EQ(currentActorIndex, 0);
    }
}

// An opcode that an object without actor cannot take: the first four games log it and take only
// its opcode and target words, so the next word is read as the next opcode whatever operands the
// opcode has elsewhere; the fifth game steps over its operands without a line.
TEST(LifeWithoutActor, OtherOpcodesTakeOnlyTheirOwnWordsButInTheFifthGame) {
    // One text with number 9 is enough: MESSAGE 9 shows "nine" in the first message slot only if
    // the cursor stood on its opcode after the refused instruction.
    const std::string texts = "@9:nine\r\n";
    ASSERT_GT(buildTextTable(reinterpret_cast<const uint8_t*>(texts.data()), texts.size()), 0);
    struct Case {
        const char* what;
        int game;
        int canonical;
        std::function<void(LifeAssembler&)> code; // the instruction; MESSAGE 9 and the script's end follow
    };
    // The first four games get no operands written, since they must not read any. The fifth game
    // gets them in full, and for HIT that includes an expression, whose length is known only by
    // evaluating or walking it.
    const Case cases[] = {
        {"first game, SPEED (an expression elsewhere)", 0, LM_SPEED, [](LifeAssembler& a) { a.word(0x8045).word(kLoose); }},
        {"first game, SET_BETA (two words elsewhere)", 0, 45, [](LifeAssembler& a) { a.opOn(kLoose, 45); }},
        {"spin-off, HIT (expressions elsewhere)", 1, 16, [](LifeAssembler& a) { a.opOn(kLoose, 16); }},
        {"second game, SET_BETA", 2, 45, [](LifeAssembler& a) { a.opOn(kLoose, 45); }},
        {"third game, SET_BETA", 3, 45, [](LifeAssembler& a) { a.opOn(kLoose, 45); }},
        {"fifth game, SET_BETA with its words", 4, 45, [](LifeAssembler& a) { a.opOn(kLoose, 45).word(12).word(34); }},
        {"fifth game, HIT with an expression", 4, 16,
         [](LifeAssembler& a) { a.opOn(kLoose, 16).word(1).word(2).word(3).word(4).test(29, {5}).word(6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are global, so a "nine" left by the case before would make this one pass
        // without running its MESSAGE.
        clearGameMessages();
        TargetWorld world(c.game);
        char line[80] = "";
        if (c.game != ORVANE)
            std::snprintf(line, sizeof line, "[LIFE] Unsupported opcode %X when actor isn't in floor\n",
                          LifeAssembler(c.game).rawOpcode(c.canonical));
        const std::string log = world.runScript([&](LifeAssembler& a) {
            c.code(a);
            a.op(LM_MESSAGE).word(9);
        });
        EXPECT_TRUE(world.ranToTheEnd()) << log;
        EXPECT_STREQ(messageSlots[0].entry ? messageSlots[0].entry->text : "(no message)", "nine") << log;
        // The whole log is compared, not searched, so a second line from a misread word fails the
        // case. For ORVANE the expected text stays empty.
        EXPECT_EQ(log, line);
    }
    clearGameMessages();
}

// The last instruction of a script, of an opcode an object without actor cannot take: the first
// four games read no operand for it, so the run ends at END and not past the entry.
TEST(LifeWithoutActor, AnOpcodeItCannotTakeJustBeforeEndEndsTheRunThere) {
    for (int game : {0, 2}) {
        TargetWorld world(game);
        LifeAssembler a(game);
        // SET_BETA has two operand words elsewhere. Reading them here would swallow END and run
        // past the entry, which would add a second line to the log.
        a.opOn(kLoose, 45).end();
        world.load({a});
        const std::string log = world.run(0);
        char line[80];
        std::snprintf(line, sizeof line, "[LIFE] Unsupported opcode %X when actor isn't in floor\n", a.rawOpcode(45));
        EXPECT_EQ(log, line) << game;
        EXPECT_EQ(currentActorIndex, 0);
        EXPECT_EQ(currentLifeNumber, -1);
    }
}

TEST(LifeUnknownOpcodes, AreLoggedAndSkippedByTheirOperandsInEveryGame) {
    struct Unknown {
        int game;
        // The words are written raw and not through op, because these numbers are taken as they
        // stand in each game's own numbering. The log prints them in hexadecimal, so 104 appears
        // as 68.
        std::vector<int> words; // the instruction as it lies in the script
        const char* line;
    } cases[] = {
        {0, {69}, "[LIFE] Unknown opcode 45 in processLife"},          // SPEED: its opcode word alone
        {0, {27}, "[LIFE] Unknown opcode 1B in processLife"},          // CAMERA
        {0, {57}, "[LIFE] Unknown opcode 39 in processLife"},          // STOP_BETA
        {0, {61}, "[LIFE] Unknown opcode 3D in processLife"},          // DO_NORMAL_ZV
        {1, {57}, "[LIFE] Unknown opcode 39 in processLife"},          // DO_NORMAL_ZV, later numbering
        {2, {104}, "[LIFE] Unknown opcode 68 in processLife"},         {3, {120}, "[LIFE] Unknown opcode 78 in processLife"},
        {4, {107}, "[LIFE] Unknown opcode 6B in processLife"},         {4, {57}, "[LIFE] Unknown opcode 39 in processLife"},
    };
    for (const Unknown& u : cases) {
        TargetWorld world(u.game);
        LifeAssembler a(u.game);
        for (int w : u.words)
            a.word(w);
        // Only the opcode word may be dropped; this VAR then sets variable 0 to 8.
        a.setVar(0, 8).end();
        world.load({a});
        const std::string log = world.run(0);
        EXPECT_TRUE(contains(log, u.line)) << u.game << " " << log;
        EXPECT_EQ(vars[0], 8) << u.game << " " << u.line;
    }
}

TEST(LifeUnknownOpcodes, EveryOpcodeButTheUnknownOnesHasItsHandler) {
    for (int canonical = 0; canonical < kLifeCanonicalOpcodes; ++canonical) {
        const bool unknown =
            canonical == LM_CAMERA || canonical == LM_STOP_BETA || canonical == LM_DO_NORMAL_ZV || canonical == LM_SPEED;
        // The table is indexed by canonical number, the one shared by the games, so this check
        // needs no world and no particular game.
        EXPECT_EQ(lifeOpcodeHandlers[canonical] != nullptr, !unknown) << getLifeOpcodeName(canonical);
    }
}

TEST(LifeUnknownOpcodes, OpcodesWithLongOperandsConsumeExactlyTheirOperands) {
    for (int game : {0, 1, 2, 3, 4}) {
        TargetWorld world(game);
        LifeAssembler a(game);
        // The first game's FIRE has six plain words. In the later ones the first and the last are
        // expressions, tried here as a test with an operand and as a variable.
        if (game == VELD1)
            a.op(53).word(1).word(2).word(3).word(4).word(5).word(6); // FIRE, all words
        else
            a.op(53).test(29, {5}).word(2).word(3).word(4).word(5).word(6).var(1); // FIRE with expressions
        // The label follows directly, so the run goes on at the same word whether or not the case
        // matches.
        a.op(29).word(2).word(1).word(2).jump("x").label("x");                     // MULTI_CASE
        a.op(36).lit(1);                                                           // ANIM_SAMPLE
        if (game == ORVANE)
            a.word(9);
        a.word(3).word(4);
        if (game != VELD1) {
            // The count 2 is followed by two pairs of words, or by two expressions in the fifth
            // game.
            a.op(105); // DEF_SEQUENCE_SAMPLE: pairs, or expressions in the fifth game
            if (game == ORVANE)
                a.word(2).lit(1).var(2);
            else
                a.word(2).word(1).word(2).word(3).word(4);
            // The third expression is a test whose operand is itself an expression: the words -1
            // and 3 are the literal 3. Counting it as a single word would leave the cursor inside
            // the instruction.
            a.op(124).word(3).lit(1).lit(2).test(17, {-1, 3}); // REP_SEQUENCE_SAMPLE
        }
        a.setVar(0, 8).end();
        world.load({a});
        const std::string log = world.run(0);
        // Any miscount above makes an operand pass for an opcode, and this VAR is then unlikely to
        // be reached intact.
        EXPECT_EQ(vars[0], 8) << game << log;
    }
}

TEST(LifeFaults, AScriptWithoutEndStopsAtTheEndOfItsEntry) {
    TargetWorld world(1);
    LifeAssembler a(1);
    // The four words are the opcode, the index, the mark of a literal and its value. The
    // instruction is whole, so its effect stays; the fault comes when the next opcode is fetched.
    a.setVar(0, 1);
    world.load({a});
    const std::string log = world.run(0);
    EXPECT_EQ(vars[0], 1);
    EXPECT_TRUE(contains(log, "[LIFE] Script 0: read past the end of its 4 words, run stopped")) << log;
    EXPECT_EQ(currentLifeNumber, -1);
}

TEST(LifeFaults, AnInstructionCutByTheEndOfTheEntryStopsTheRun) {
    TargetWorld world(0);
    LifeAssembler a(0);
    // The fault strikes while the target is the current actor, so leaving the run this way must
    // restore slot 0 as well.
    a.opOn(kTarget, 4).lit(1); // the second expression and the offset are missing
    world.load({a});
    const std::string log = world.run(0);
    EXPECT_TRUE(contains(log, "read past the end of its 4 words, run stopped")) << log;
    EXPECT_EQ(currentActorIndex, 0);
    EXPECT_EQ(currentActor, &actors[0]);
}

// What a cut instruction could change: the world objects, the two actors' place and life, the
// variables.
std::vector<int> scriptVisibleState() {
    std::vector<int> state;
    for (const WorldObject& o : worldObjects)
        state.insert(state.end(), {o.actorIndex, o.body, o.flags, o.foundFlag, o.x, o.y, o.z, o.floor, o.room, o.life});
    for (int slot : {0, 6}) {
        const Actor& a = actors[slot];
        state.insert(state.end(), {a.worldObjectIndex, a.roomX, a.roomY, a.roomZ, a.worldX, a.worldY, a.worldZ, a.floor,
                                   a.room, a.life});
    }
    for (int i = 0; i < 8; ++i)
        state.push_back(vars[i]);
    return state;
}

// An opcode has to read its operands in full before it writes anything. One that writes as it
// reads would leave an object with a new floor and an old room, or act on a substitute for the
// missing word.
TEST(LifeFaults, AnInstructionCutByTheEndOfTheEntryHasNoEffect) {
    struct Case {
        const char* what;
        int game;
        std::function<void(LifeAssembler&)> code;
    } cases[] = {
        {"DELETE without its object", 0, [](LifeAssembler& a) { a.op(32); }},
        {"DELETE without its expression", 2, [](LifeAssembler& a) { a.op(32); }},
        {"STAGE with two of its five words", 0, [](LifeAssembler& a) { a.op(47).word(1).word(2); }},
        {"STAGE on an object without actor", 1, [](LifeAssembler& a) { a.opOn(kLoose, 47).word(1); }},
        {"LIFE without its number", 0, [](LifeAssembler& a) { a.op(31); }},
        {"LIFE on an object without actor", 4, [](LifeAssembler& a) { a.opOn(kLoose, 31); }},
        {"VAR without its value", 0, [](LifeAssembler& a) { a.op(19).word(3); }},
        {"VAR with a cut expression", 3, [](LifeAssembler& a) { a.op(19).word(3).word(0); }},
    };
    for (const Case& c : cases) {
        TargetWorld world(c.game);
        // The values differ from 0 and from the operands in the cases, so that a stray write shows
        // up in the comparison.
        for (WorldObject& o : worldObjects) {
            o.floor = 1;
            o.room = 2;
            o.x = 300;
            o.life = 4;
        }
        for (int slot : {0, 6}) {
            actors[slot].roomX = actors[slot].worldX = 100;
            actors[slot].floor = 1;
            actors[slot].life = 5;
        }
        // The cut VAR instructions name variable 3. With 9 in it, a missing value stored as 0
        // would be seen.
        vars[3] = 9;
        LifeAssembler a(c.game);
        c.code(a);
        world.load({a});
        // The snapshot comes after loading, so that only the run itself can account for a
        // difference.
        const std::vector<int> before = scriptVisibleState();
        const std::string log = world.run(0);
        EXPECT_TRUE(contains(log, "read past the end of its")) << c.what << "\n" << log;
        EXPECT_FALSE(contains(log, "deletes world object")) << c.what << "\n" << log;
        EXPECT_EQ(scriptVisibleState(), before) << c.what << "\n" << log;
    }
}

TEST(LifeFaults, AJumpOutOfTheScriptStopsTheRun) {
    // One offset leads before the script and one beyond it; the script has 2 + 4 + 1 = 7 words.
    // The run stops at the jump and does not fall through to the VAR, so variable 0 stays 0.
    for (int offset : {-100, 50}) {
        TargetWorld world(4);
        LifeAssembler a(4);
        a.op(10).word(offset).setVar(0, 1).end();
        world.load({a});
        const std::string log = world.run(0);
        EXPECT_TRUE(contains(log, "[LIFE] Script 0: jump to word")) << log;
        EXPECT_TRUE(contains(log, "outside its 7 words, run stopped")) << log;
        EXPECT_EQ(vars[0], 0);
    }
}

TEST(LifeFaults, AnEndlessLoopStopsAtTheInstructionLimit) {
    TargetWorld world(2);
    LifeAssembler a(2);
    a.label("top").op(20).word(0).gotoLabel("top");
    world.load({a});
    const std::string log = world.run(0);
    EXPECT_TRUE(contains(log, "[LIFE] Script 0: more than 100000 instructions in one run, run stopped")) << log;
    // The loop has two instructions, so half of the 100000 allowed are increments. 50000 does not
    // fit the 16-bit variable and wraps to -15536, hence the cast.
    EXPECT_EQ(vars[0], int16_t(kLifeInstructionLimit / 2));
    EXPECT_EQ(currentLifeNumber, -1);
}

// An actor whose script is missing asks for it every frame: the log says so once per script, and
// again once after the scripts are loaded anew.
TEST(LifeFaults, AMissingScriptIsLoggedOncePerScript) {
    TargetWorld world(0);
    world.load({LifeAssembler(0).end()});
    const std::string seven = "[LIFE] Life script 7 not found in LISTLIFE\n";
    const std::string eight = "[LIFE] Life script 8 not found in LISTLIFE\n";
    std::string log;
    // Alternating two missing scripts shows that what was already logged is remembered for each
    // script: remembering just the last one would repeat both lines every frame.
    for (int frame = 0; frame < 3; ++frame)
        log += world.run(7) + world.run(8);
    EXPECT_EQ(countOf(log, seven), 1) << log;
    EXPECT_EQ(countOf(log, eight), 1) << log;
    EXPECT_EQ(currentLifeNumber, -1);
    // Loading forgets which scripts were reported, so the line for script 7 may appear once more.
    world.load({LifeAssembler(0).end()});
    log = world.run(7) + world.run(7);
    EXPECT_EQ(countOf(log, seven), 1) << log;
}

// A damaged script runs every frame as well: each of its faults is logged once per script, until
// the scripts are loaded again, as a missing script is.
TEST(LifeFaults, ADamagedScriptsFaultsAreLoggedOncePerScript) {
    TargetWorld world(1);
    const auto damaged = [] {
        LifeAssembler a(1);
        // Four instructions of four words each make the 16 words named in the last fault. The
        // first three faults do not stop the run, or the later ones would not be logged.
        a.setVar(0, 0).op(19).word(1); // VAR 1 = ...
        a.var(100);                    // ... a variable past the table's 64
        a.op(19).word(2).testOn(400, 1); // VAR 2 = a test on world object 400 of 12
        a.op(19).word(200).lit(1);       // VAR 200 = 1
        return a;                        // and no END: the run reads past the entry
    };
    const std::vector<std::string> faults = {
        "[EVAL] Variable 100 out of bounds (size 64)\n",
        "[EVAL] evalVar2: objectNumber 400 out of bounds (size 12)\n",
        "[LIFE] Variable 200 out of bounds (size 64) in script %d: ignored\n",
        "[LIFE] Script %d: read past the end of its 16 words, run stopped\n",
    };
    const auto lineOf = [](const std::string& format, int script) {
        char line[200];
        std::snprintf(line, sizeof line, format.c_str(), script);
        return std::string(line);
    };
    // The same damage is loaded as scripts 0 and 1, to show that a fault logged for one does not
    // silence it in the other.
    world.load({damaged(), damaged()});
    std::string log;
    for (int frame = 0; frame < 3; ++frame)
        log += world.run(0) + world.run(1);
    for (const std::string& fault : faults) {
        // Lines from expressions do not name the script, so the two reports look alike and can
        // only be counted together.
        const bool named = fault.find("%d") != std::string::npos;
        if (named) {
            EXPECT_EQ(countOf(log, lineOf(fault, 0)), 1) << log;
            EXPECT_EQ(countOf(log, lineOf(fault, 1)), 1) << log;
        } else {
            EXPECT_EQ(countOf(log, fault), 2) << log; // once for each of the two scripts
        }
    }
    EXPECT_EQ(vars[0], 0);
    EXPECT_EQ(currentLifeNumber, -1);
    // Loaded again, the scripts tell their faults again, once.
    world.load({damaged()});
    log = world.run(0) + world.run(0);
    for (const std::string& fault : faults)
        EXPECT_EQ(countOf(log, lineOf(fault, 0)), 1) << log;
}

TEST(LifeFaults, VariableIndicesOutsideTheTableChangeNothing) {
    TargetWorld world(3);
    LifeAssembler a(3);
    // Each of the three bad indices is followed by a valid instruction, so besides ignoring the
    // write the opcode has to consume its value, or the last VAR would not set variable 0 to 2.
    a.setVar(64, 1).op(20).word(-1).op(22).word(1000).lit(1).setVar(0, 2).end();
    world.load({a});
    const std::string log = world.run(0);
    EXPECT_TRUE(contains(log, "[LIFE] Variable 64 out of bounds (size 64) in script 0: ignored")) << log;
    EXPECT_TRUE(contains(log, "[LIFE] Variable -1 out of bounds"));
    EXPECT_EQ(vars[0], 2);
}

TEST(LifeLog, EachInstructionIsLoggedWhenAsked) {
    TargetWorld world(1);
    options.logLifeScripts = true;
    LifeAssembler a(1);
    a.setVar(0, 1).opOn(kLoose, 31).word(2).end();
    // Two copies are loaded so that the run can use number 1, which cannot be mistaken for a life
    // number left at 0.
    world.load({a, a});
    const std::string log = world.run(1);
    // The log shows the number stored in the script, not the canonical one: VAR is canonical 19
    // but 0x12 here, and LIFE is 31 but 0x1D. An object without actor is logged as actor -1.
    EXPECT_TRUE(contains(log, "[LIFE] Actor 0 | Life 1 | Opcode 0x12 -> VAR\n")) << log;
    EXPECT_TRUE(contains(log, "[LIFE] Actor -1 | Life 1 | Opcode 0x1D -> LIFE (not-in-floor)\n")) << log;
    EXPECT_TRUE(contains(log, "[LIFE] Actor 0 | Life 1 | Opcode 0x0C -> END\n")) << log;
}

TEST(LifeRepairs, MovementSpeedAndModeAreBroughtBackInRange) {
    for (int game : {0, 4}) {
        TargetWorld world(game);
        Actor& self = actors[0];
        // Three fields are out of range at once. The log's "Speed" is moveState, which goes back
        // to 20, and a negative duration becomes 0.
        self.moveState = 300;
        self.trackMode = 4; // a mode in which DO_MOVE steers nothing
        self.speedInterp.duration = -5;
        LifeAssembler a(game);
        a.op(0).end(); // DO_MOVE
        world.load({a});
        const std::string log = world.run(0);
        EXPECT_TRUE(contains(log, "[LIFE] Speed 300 out of range (life 0, object 3): reset")) << log;
        EXPECT_EQ(self.moveState, 20);
        EXPECT_EQ(self.trackMode, game == ORVANE ? 4 : 1) << "the fifth game has modes up to 5";
        EXPECT_EQ(self.speedInterp.duration, 0);
    }
}

TEST(LifeRepairs, AnimationsAndBodiesThatDoNotExistAreStopped) {
    TargetWorld world(1);
    PakWriter anims;
    std::vector<uint8_t> threeFrames = {3, 0, 1, 0};
    // Three frames of 16 bytes follow the 4-byte header, so the last frame is number 2, and a
    // frame of 5 is brought back to it.
    threeFrames.resize(4 + 3 * 16, 0);
    anims.addStored(threeFrames);
    world.folder.write("LISTANIM.PAK", anims.bytes());
    listAnim = createHqrCache("LISTANIM", 65000);
    Actor& self = actors[0];
    LifeAssembler a(1);
    a.op(1).word(0).word(-1).end(); // ANIM_ONCE of the animation playing: only its type changes
    world.load({a});

    self.flags = kActorAnimated;
    self.anim = 0;
    self.frame = 5;
    std::string log = world.run(0);
    EXPECT_EQ(self.frame, 2);
    EXPECT_TRUE(contains(log, "[LIFE] Frame 5 past the end of animation 0 (life 0, object 3): last frame used")) << log;

    // The archive holds animation 0 alone. A number without an entry cannot be clamped to a nearby
    // one as a frame can, so the animation is set to -1.
    self.anim = 4;
    log = world.run(0);
    EXPECT_EQ(self.anim, -1);
    EXPECT_TRUE(contains(log, "[LIFE] Animation 4 not found (life 0, object 3): animation stopped")) << log;

    self.body = 2;
    LifeAssembler body(1);
    world.load({body.op(3).lit(6000).end()});
    log = world.run(0);
    EXPECT_EQ(self.body, -1);
    EXPECT_TRUE(contains(log, "[LIFE] Body 6000 not found (life 0, object 3): object hidden")) << log;
}

int nativeCalls = 0;
int nativeLife = -1;
// It starts out true, and the test expects false, so the value must have come from the call.
bool nativeFound = true;
void nativeScript(int32_t life, bool found) {
    ++nativeCalls;
    nativeLife = life;
    nativeFound = found;
}

TEST(LifeNative, ARegisteredScriptRunsInPlaceOfTheBytecodeWhenEnabled) {
    TargetWorld world(0);
    world.load({LifeAssembler(0).setVar(0, 1).end()});
    // Registering is not enough to replace the bytecode: the first run below still executes it,
    // and the native function takes over once the option is set.
    registerNativeLifeScript(0, nativeScript);
    nativeCalls = 0;
    world.run(0);
    EXPECT_EQ(nativeCalls, 0) << "the option is off";
    EXPECT_EQ(vars[0], 1);

    // The bytecode run left 1 here. Cleared, the variable shows after the second run that the
    // bytecode did not run beside the native script.
    vars[0] = 0;
    options.enableNativeLifeScripts = true;
    options.logLifeScripts = true;
    const std::string log = world.run(0);
    EXPECT_EQ(nativeCalls, 1);
    EXPECT_EQ(nativeLife, 0);
    EXPECT_FALSE(nativeFound);
    EXPECT_EQ(vars[0], 0);
    EXPECT_EQ(currentLifeNumber, 0) << "a native script keeps its life number";
    EXPECT_TRUE(contains(log, "[LIFE] [NATIVE] Actor 0 | Life 0\n")) << log;
    // The registrations outlive the world, so without this a later test that enables the option
    // would have its life 0 replaced.
    clearNativeLifeScripts();
    EXPECT_EQ(findNativeLifeScript(0), nullptr);
}

// TAKE stands in for the opcodes that start a found life from inside a script.
void takeRunsFoundLife(LifeRun&) { processFoundLife(readLifeWord()); }

struct FoundLifeWorld : TargetWorld {
    // This member is initialised before the constructor's body replaces entry 33, so it holds the
    // real handler. The table is global, and the destructor puts that handler back for the tests
    // that follow.
    LifeOpcodeHandler previous = lifeOpcodeHandlers[33];
    explicit FoundLifeWorld(int game) : TargetWorld(game) { lifeOpcodeHandlers[33] = takeRunsFoundLife; }
    ~FoundLifeWorld() { lifeOpcodeHandlers[33] = previous; }
};

TEST(LifeFoundLife, AnObjectWithoutActorBorrowsTheHighestFreeSlot) {
    FoundLifeWorld world(1);
    worldObjects[kLoose].foundLife = 1;
    // With slot 49 in use, the search from the top must settle on 48, the slot examined after the
    // run.
    actors[49].worldObjectIndex = 9; // taken
    LifeAssembler outer(1), found(1);
    outer.setVar(0, 1).op(33).word(kLoose).setVar(2, 3).end();
    found.op(19).word(1).test(13).end(); // VAR 1 = CHRONO of the borrowed slot
    world.load({outer, found});
    const std::string log = world.run(0);
    EXPECT_EQ(vars[0], 1);
    EXPECT_EQ(vars[2], 3) << "the outer script goes on where it was";
    // Fields left over from the borrowed slot would look like a living actor to the next frame, so
    // the object number, life and track mode all go back to -1.
    EXPECT_EQ(actors[48].worldObjectIndex, -1) << "the slot is given back";
    EXPECT_EQ(actors[48].life, -1);
    EXPECT_EQ(actors[48].trackMode, -1);
    EXPECT_EQ(currentActorIndex, 0);
    EXPECT_EQ(lifeActorIndex, 0);
    EXPECT_EQ(currentLifeNumber, -1);
    // This has to stop the test on failure, because the subscript on the next line would create a
    // missing entry.
    ASSERT_EQ(foundLifeTimers.count(kLoose), 1u);
    EXPECT_EQ(foundLifeTimers[kLoose].second, gameTimer);
}

TEST(LifeFoundLife, TimersKeepTheElapsedTimeBetweenRuns) {
    struct Timer {
        int32_t chrono, saved, now;
        int16_t seconds;
    } cases[] = {
        {1000, 1100, 1120, 2}, // within 30 ticks: the chrono as it was (120 ticks)
        {1000, 1100, 1400, 1}, // later: the elapsed time the run ended with (100 ticks)
        {1200, 1100, 1400, 0}, // unusable entry: a fresh chrono
        {1000, 1500, 1400, 0}, // saved in the future: a fresh chrono
    };
    for (const Timer& t : cases) {
        FoundLifeWorld world(0);
        worldObjects[kLoose].foundLife = 0;
        world.load({LifeAssembler(0).op(19).word(1).test(13).end()});
        // The pair holds the chrono's start and the time of the last run. In the second row the
        // gap is 300 ticks, so the clock resumes with 1100 - 1000 = 100 ticks, which is 1 second,
        // instead of the 400 that have passed since the start.
        foundLifeTimers[kLoose] = {t.chrono, t.saved};
        setGameClock(t.now);
        // Three of the expected results are small or 0, so -1 marks a found life that did not run.
        vars[1] = -1;
        captureLog([] { processFoundLife(kLoose); });
        EXPECT_EQ(vars[1], t.seconds) << t.chrono << " " << t.saved << " " << t.now;
        EXPECT_EQ(foundLifeTimers[kLoose].second, t.now);
    }
}

TEST(LifeFoundLife, AnObjectWithAnActorRunsOnTheCurrentActor) {
    FoundLifeWorld world(2);
    worldObjects[kTarget].foundLife = 0;
    world.load({LifeAssembler(2).op(19).word(1).test(31).end()});
    // The found life is started directly, with no outer run to set the current actor, so index and
    // pointer are set here.
    currentActorIndex = 0;
    currentActor = &actors[0];
    captureLog([] { processFoundLife(kTarget); });
    // The object has its own actor in room 8, yet ROOM gives 7: the found life runs on whoever
    // takes the object. As no slot is borrowed, no timer is kept either.
    EXPECT_EQ(vars[1], 7);
    EXPECT_TRUE(foundLifeTimers.empty());
}

TEST(LifeFoundLife, FoundLivesThatStartEachOtherStopAtTheNestingAndInstructionLimits) {
    // A found life that takes its own object again: each run nests one more, up to eight runs.
    {
        FoundLifeWorld world(1);
        // kTarget has an actor, so no slot is borrowed and the nesting limit is what ends the
        // chain, not a lack of free slots.
        worldObjects[kTarget].foundLife = 1;
        LifeAssembler outer(1), found(1);
        outer.op(33).word(kTarget).setVar(2, 3).end();
        found.op(20).word(0).op(33).word(kTarget).end();
        world.load({outer, found});
        const std::string log = world.run(0);
        // The outer script is the first of the eight runs, which leaves seven for the found life;
        // the eighth attempt is refused with a log line and the refused run's caller simply
        // continues.
        EXPECT_EQ(vars[0], 7) << "seven found lives run inside the outer script";
        EXPECT_TRUE(contains(log, "[LIFE] Found life 1 of object 4 not run: 8 runs already nested")) << log;
        EXPECT_EQ(vars[2], 3) << "the outer script goes on";
        EXPECT_EQ(currentLifeNumber, -1);
    }
    // The same in a loop: every nested run shares the outer run's limit, so the run still ends.
    {
        FoundLifeWorld world(1);
        worldObjects[kTarget].foundLife = 1;
        LifeAssembler outer(1), found(1);
        outer.op(33).word(kTarget).setVar(2, 3).end();
        found.label("top").op(20).word(0).op(33).word(kTarget).gotoLabel("top");
        world.load({outer, found});
        // The counter keeps adding up across runs, so the cost of this one is the difference. A
        // limit counted separately for each nested run would let the loops multiply far beyond it.
        const uint64_t before = lifeInstructionsRun;
        const std::string log = world.run(0);
        EXPECT_LE(lifeInstructionsRun - before, uint64_t(kLifeInstructionLimit) + 16);
        EXPECT_TRUE(contains(log, "more than 100000 instructions in one run, run stopped")) << log;
        EXPECT_EQ(vars[2], 0) << "the outer run is stopped too";
    }
    // A later run has the whole limit again.
    FoundLifeWorld world(2);
    LifeAssembler a(2);
    a.label("top").op(20).word(0).gotoLabel("top");
    world.load({a});
    world.run(0);
    EXPECT_EQ(vars[0], int16_t(kLifeInstructionLimit / 2));
}

TEST(LifeFoundLife, NothingRunsWithoutAFoundLifeOrAFreeSlot) {
    FoundLifeWorld world(0);
    world.load({LifeAssembler(0).setVar(1, 1).end()});
    // An object without a found life and the number -1 are ordinary cases and stay silent, while
    // 99 is outside the objects and is logged.
    EXPECT_EQ(captureLog([] { processFoundLife(kLoose); }), "");
    EXPECT_EQ(captureLog([] { processFoundLife(-1); }), "");
    EXPECT_TRUE(contains(captureLog([] { processFoundLife(99); }), "world object 99 out of bounds"));
    worldObjects[kLoose].foundLife = 0;
    // Filling the free slots leaves nothing to borrow. The found life is valid now, so variable 1
    // staying 0 shows that it was refused and not run on some actor already in use.
    for (Actor& actor : actors)
        if (actor.worldObjectIndex == -1)
            actor.worldObjectIndex = 1;
    const std::string log = captureLog([] { processFoundLife(kLoose); });
    EXPECT_TRUE(contains(log, "[LIFE] Found life 0 of object 5 not run: no free actor slot")) << log;
    EXPECT_EQ(vars[1], 0);
    EXPECT_EQ(currentActorIndex, 0);
}

} // namespace
