// The opcodes on collision boxes and actions: boxes from the body or the script's numbers, hits,
// shots, throws, hitting as a thrown object, and the special objects an actor leaves.
#include "lifeOpcodeWorld.h"

#include "world/animationActions.h"
#include "world/collision.h"

namespace {

constexpr int kThrown = 6;

// An animated actor at (100, -50, 200) with a step of (10, 0, -10), body 0 with the bounds
// x -50..70, y -800..0, z -30..30 and one point at its origin.
struct ActionWorld : LifeOpcodeWorld {
    // The archive is written before its cache is created, and the actor is added once its body and
    // animations exist. The box 1..6 is a marker that no box opcode is expected to produce, and
    // realZv starts at 1 so that an opcode clearing it shows.
    explicit ActionWorld(int game) : LifeOpcodeWorld(game) {
        FixtureBody body = bonedBody(2, {-50, 70, -800, 0, -30, 30});
        PakWriter pak;
        pak.addStored(bodyEntryBytes(body));
        folder.writePak("LISTBODY", pak);
        listBody = createHqrCache("LISTBODY", 37000);
        animations(3);
        createSpecialObjectCache();
        Actor& a = addActor(0, kSelf);
        a.flags = kActorAnimated;
        a.anim = 0;
        a.animType = 1;
        a.body = 0;
        a.roomX = 100, a.roomY = -50, a.roomZ = 200;
        a.stepX = 10, a.stepY = 0, a.stepZ = -10;
        a.zv = ZV{1, 2, 3, 4, 5, 6};
        a.realZv = 1;
    }
    // The special object cache lives outside the fixture, so it is released here and does not
    // carry over into the next test.
    ~ActionWorld() { specialObjectCache.reset(); }
};

TEST(LifeZvOpcodes, BoxesFromTheBodyAreMovedToThePosition) {
    struct Case {
        const char* name;
        int canonical;
        ZV box;
    };
    // The body's x range gives a half extent of (70 + 50) / 2 = 60 and its z range only 30, hence
    // 60 for the widest; DO_CARRE_ZV takes (70 + 30) / 2 = 50. The boxes are placed at the room
    // position alone: the step of 10 is not added, unlike with DEF_ZV.
    const Case cases[] = {
        // The widest half extent (60) on both horizontal axes.
        {"DO_MAX_ZV", LM_DO_MAX_ZV, {100 - 60, 100 + 60, -50 - 800, -50, 200 - 60, 200 + 60}},
        // Half the sum of x2 and z2 (50).
        {"DO_CARRE_ZV", LM_DO_CARRE_ZV, {100 - 50, 100 + 50, -50 - 800, -50, 200 - 50, 200 + 50}},
        // Not turned: the bounds as they are.
        {"DO_ROT_ZV", LM_DO_ROT_ZV, {100 - 50, 100 + 70, -50 - 800, -50, 200 - 30, 200 + 30}},
        // The one posed point at the origin.
        {"DO_REAL_ZV", LM_DO_REAL_ZV, {100, 100, -50, -50, 200, 200}},
    };
    for (int game : {0, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " game " << game);
            ActionWorld world(game);
            LifeAssembler a(game);
            a.op(c.canonical);
            world.runOne(a);
            const ZV& zv = actors[0].zv;
            EXPECT_EQ(std::tie(zv.x1, zv.x2, zv.y1, zv.y2, zv.z1, zv.z2),
                      std::tie(c.box.x1, c.box.x2, c.box.y1, c.box.y2, c.box.z1, c.box.z2));
            // The fixture starts with realZv at 1, so a 0 here shows that the three opcodes
            // working from the bounds clear it.
            EXPECT_EQ(actors[0].realZv, c.canonical == LM_DO_REAL_ZV ? 1 : 0);
        }
    }
}

// Runs the opcode for object 404 with beta 256 and for its neighbour 405 with beta 293, which gets
// no special treatment. Equal boxes mean that the box follows the angle of the drawing and not the
// stored beta.
TEST(LifeZvOpcodes, DoRotZvTurnsTheBoxByTheBetaTheActorIsDrawnWith) {
    // Third game, floor 9: world object 404 at beta 256 is drawn (and boxed) at beta 293.
    ZV drawn, plain;
    // Each pass builds its own world, so the two boxes are copied out and compared after the loop.
    for (int object : {404, 405}) {
        ActionWorld world(3);
        // The table has to reach past index 405 before an actor is tied to either object.
        worldObjects.resize(410);
        world.addActor(1, object);
        Actor& a = actors[1];
        a.body = 0;
        a.beta = int16_t(object == 404 ? 256 : 293);
        currentFloor = 9;
        LifeAssembler s(3);
        s.op(LM_DO_ROT_ZV);
        world.runOne(s, 1);
        (object == 404 ? drawn : plain) = a.zv;
    }
    EXPECT_EQ(std::tie(drawn.x1, drawn.x2, drawn.z1, drawn.z2), std::tie(plain.x1, plain.x2, plain.z1, plain.z2));
    // The plain width is 70 + 50 = 120. Without this check two boxes that were both left unturned
    // would pass the comparison above.
    EXPECT_NE(drawn.x2 - drawn.x1, 120) << "turned, the box is not the bounds' own";
}

// The archive holds body 0 alone, so body 5 cannot be found. The opcode must then keep the old box
// and log the reason; the first and last coordinates still show the fixture's 1 and 6.
TEST(LifeZvOpcodes, ABodyZvWithoutABodyLeavesTheBox) {
    ActionWorld world(1);
    actors[0].body = 5;
    LifeAssembler a(1);
    a.op(LM_DO_MAX_ZV);
    const std::string log = world.runOne(a);
    EXPECT_EQ(actors[0].zv.x1, 1);
    EXPECT_EQ(actors[0].zv.z2, 6);
    EXPECT_TRUE(contains(log, "[LIFE] DO_MAX_ZV: object 3 has no body (5): its box stays")) << log;
}

// The operands come as x1, x2, y1, y2, z1, z2. DEF_ZV adds the room position and the step to them:
// x1 is 100 + 10 - 10 = 100, y1 is -50 + 0 - 30 = -80 and z2 is 200 - 10 + 60 = 250. DEF_ABS_ZV
// stores the same six numbers untouched.
TEST(LifeZvOpcodes, DefZvIsRelativeToThePlaceWithItsStepAndDefAbsZvIsAsGiven) {
    ActionWorld world(2);
    LifeAssembler a(2);
    a.op(LM_DEF_ZV).word(-10).word(20).word(-30).word(40).word(-50).word(60);
    world.runOne(a);
    ZV zv = actors[0].zv;
    EXPECT_EQ(std::tie(zv.x1, zv.x2, zv.y1, zv.y2, zv.z1, zv.z2), std::make_tuple(100, 130, -80, -10, 140, 250));
    EXPECT_EQ(actors[0].realZv, 0);

    // DEF_ZV has just cleared realZv, so it is raised again to see DEF_ABS_ZV clear it too.
    actors[0].realZv = 1;
    LifeAssembler b(2);
    b.op(LM_DEF_ABS_ZV).word(-10).word(20).word(-30).word(40).word(-50).word(60);
    world.runOne(b);
    zv = actors[0].zv;
    EXPECT_EQ(std::tie(zv.x1, zv.x2, zv.y1, zv.y2, zv.z1, zv.z2), std::make_tuple(-10, 20, -30, 40, -50, 60));
    EXPECT_EQ(actors[0].realZv, 0);
}

// The old clip box must not survive when no room box is found. In the result each low bound is
// above its high bound, so no point can lie inside it.
TEST(LifeZvOpcodes, GetHardClipWithoutARoomBoxGivesTheEmptyBox) {
    ActionWorld world(0);
    hardClip = ZV{1, 2, 3, 4, 5, 6};
    LifeAssembler a(0);
    a.op(LM_GET_HARD_CLIP);
    world.runOne(a);
    EXPECT_EQ(std::tie(hardClip.x1, hardClip.x2, hardClip.y1, hardClip.y2, hardClip.z1, hardClip.z2),
              std::make_tuple(32000, -32000, 32000, -32000, 32000, -32000));
}

// The six actor fields that describe a pending action, in the order in which the case tables list
// them. As plain ints they compare with the tables without a cast in each test.
struct Action {
    int type, anim, frame, boxSize, param, force;
};

Action actionOf(const Actor& a) {
    return {a.animActionType, a.actionAnim, a.actionFrame, a.hitBoxSize, a.actionParam, a.hitForce};
}

// Comparing all six at once also catches a field that an opcode should have left alone. A failure
// is reported at this place and not at the caller, so callers name their case with SCOPED_TRACE.
void expectAction(const Actor& actor, const Action& e) {
    const Action a = actionOf(actor);
    EXPECT_EQ(std::tie(a.type, a.anim, a.frame, a.boxSize, a.param, a.force),
              std::tie(e.type, e.anim, e.frame, e.boxSize, e.param, e.force));
}

// The script gives animation, frame and parameter, then box size and force, while Action lists the
// box size before the parameter: the words 3, 40 end up as 40, 3. An emit model, where there is
// one, stands before the box size, and the elevation follows the force.
TEST(LifeActionOpcodes, HitFireAndFireUpDownStartTheirActions) {
    struct Case {
        const char* name;
        int game;
        // A function writes the operands because their number and encoding differ by opcode and
        // game: the animation is a plain word in one case and an expression in another.
        std::function<void(LifeAssembler&)> op;
        Action action;
        int model, elevation;
    };
    const Case cases[] = {
        {"HIT with a force expression",
         1,
         [](LifeAssembler& a) { a.op(LM_HIT).word(1).word(2).word(3).word(40).var(8).word(0); },
         {kActionHitStarted, 1, 2, 40, 3, 12},
         -1,
         0},
        {"FIRE of the first game",
         0,
         [](LifeAssembler& a) { a.op(LM_FIRE).word(1).word(2).word(3).word(40).word(7).word(0); },
         {kActionWaitFire, 1, 2, 40, 3, 7},
         -1,
         0},
        {"FIRE with its emit model",
         2,
         [](LifeAssembler& a) { a.op(LM_FIRE).lit(2).word(2).word(3).word(6).word(40).word(7).var(8); },
         {kActionWaitFire, 2, 2, 40, 3, 7},
         6,
         0},
        {"FIRE_UP_DOWN with an elevation",
         3,
         [](LifeAssembler& a) { a.op(LM_FIRE_UP_DOWN).lit(1).word(2).word(3).word(5).word(40).word(7).word(-64).lit(0); },
         {kActionWaitFire, 1, 2, 40, 3, 7},
         5,
         -64},
        {"FIRE_UP_DOWN of the fifth game and its two more words",
         4,
         [](LifeAssembler& a) {
             a.op(LM_FIRE_UP_DOWN).lit(1).word(2).word(3).word(5).word(40).word(7).word(32).lit(0).word(1).word(1);
         },
         {kActionWaitFire, 1, 2, 40, 3, 7},
         5,
         32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionWorld world(c.game);
        // HIT reads its force from this variable, which makes it 12 instead of the plain 7 that
        // the shots use.
        world.variables[8] = 12;
        LifeAssembler a(c.game);
        c.op(a);
        // An opcode that consumed too few or too many operands would leave the script position off
        // the start of this instruction, and variable 9 would not get its 1.
        a.setVar(9, 1);
        const std::string log = world.runOne(a);
        expectAction(actors[0], c.action);
        EXPECT_EQ(actors[0].fireModel, c.model);
        EXPECT_EQ(actors[0].fireAlpha, c.elevation);
        EXPECT_EQ(world.variables[9], 1) << "the run goes on after the opcode's operands";
        // Model 6 belongs to the FIRE case of game 2 alone, so its log line is looked for only
        // there.
        if (c.game != 0 && c.action.type == kActionWaitFire && c.model == 6) {
            EXPECT_TRUE(contains(log, "[LIFE]   -> emit model 6\n")) << log;
        }
    }
}

// HIT and THROW may set up their action only if the actor accepts the animation they ask for.
// THROW must also leave the named object's angle and flags alone, or an object that is never
// thrown would be turned and marked.
TEST(LifeActionOpcodes, AnActionRefusedByTheAnimationChangesNothing) {
    for (int game : {0, 2}) {
        SCOPED_TRACE(game);
        ActionWorld world(game);
        Actor& actor = actors[0];
        actor.animType = 2; // not interruptible
        actor.nextAnimType = 2;
        WorldObject& thrown = worldObjects[kThrown];
        thrown.gamma = 40;
        thrown.foundFlag = 0x0003;
        LifeAssembler a(game);
        a.op(LM_HIT).word(1).word(2).word(3).word(40).lit(5).word(0);
        a.op(LM_THROW).word(1).word(4).word(2).word(kThrown).word(0).word(9).word(0);
        world.runOne(a);
        expectAction(actor, {kActionNone, 0, 0, 0, 0, 0});
        EXPECT_EQ(thrown.gamma, 40);
        EXPECT_EQ(thrown.foundFlag, 0x0003);
    }
}

// The thrown object's index goes into hitBoxSize, the field where a hit keeps its box size, so the
// fourth expected value is kThrown. Without keepAngle the gamma goes back by 256, from 40 to -216.
// The flag gains bit 0x1000 and keeps the rest: 0x0003 becomes 0x1003.
TEST(LifeActionOpcodes, ThrowPreparesTheThrowAndMarksTheObject) {
    for (int keepAngle : {0, 1}) {
        SCOPED_TRACE(keepAngle);
        ActionWorld world(1);
        Actor& actor = actors[0];
        // An action point left from earlier; THROW has to reset it to zero.
        actor.actionX = 5, actor.actionY = 6, actor.actionZ = 7;
        WorldObject& thrown = worldObjects[kThrown];
        thrown.gamma = 40;
        thrown.foundFlag = 0x0003;
        LifeAssembler a(1);
        a.op(LM_THROW).word(1).word(4).word(2).word(kThrown).word(keepAngle).word(9).word(0);
        world.runOne(a);
        expectAction(actor, {kActionWaitThrow, 1, 4, kThrown, 2, 9});
        EXPECT_EQ(std::tie(actor.actionX, actor.actionY, actor.actionZ), std::make_tuple(0, 0, 0));
        EXPECT_EQ(thrown.gamma, keepAngle ? 40 : 40 - 256);
        EXPECT_EQ(thrown.foundFlag, 0x1003);
    }
}

// HIT_OBJECT puts its first word in hitBoxSize and its second in the force, and sets the parameter
// to -1. The stop resets these only while the actor is hitting as an object: with a shot waiting,
// the values 30, 2 and 4 must stay or the shot would be lost.
TEST(LifeActionOpcodes, HitObjectAndItsStop) {
    struct Case {
        const char* name;
        int typeBefore;
        std::function<void(LifeAssembler&)> op;
        Action action;
    };
    const Case cases[] = {
        {"HIT_OBJECT",
         kActionNone,
         [](LifeAssembler& a) { a.op(LM_HIT_OBJECT).word(0x11).word(6); },
         {kActionHitObject, 0, 0, 0x11, -1, 6}},
        {"STOP_HIT_OBJECT", kActionHitObject, [](LifeAssembler& a) { a.op(LM_STOP_HIT_OBJECT); }, {kActionNone, 0, 0, 0, -1, 0}},
        {"STOP_HIT_OBJECT while firing",
         kActionWaitFire,
         [](LifeAssembler& a) { a.op(LM_STOP_HIT_OBJECT); },
         {kActionWaitFire, 0, 0, 30, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionWorld world(2);
        Actor& actor = actors[0];
        actor.animActionType = int16_t(c.typeBefore);
        actor.hitBoxSize = 30, actor.actionParam = 2, actor.hitForce = 4;
        LifeAssembler a(2);
        c.op(a);
        world.runOne(a);
        expectAction(actor, c.action);
    }
}

// Kinds 0 and 4 appear at the room position plus the step: 100 + 10 = 110 and 200 - 10 = 190. Kind
// 1 adds the action point as well, giving 110 + 5 = 115, -50 + 6 = -44 and 190 + 7 = 197, and
// takes the negated beta. Kind 2 makes no object.
TEST(LifeActionOpcodes, SpecialLeavesAnObjectAtTheActorOrAtItsActionPoint) {
    struct Case {
        int kind;
        bool made;
        int x, y, z, beta;
    };
    const Case cases[] = {
        {0, true, 110, -50, 190, 300},
        {4, true, 110, -50, 190, 300},
        {1, true, 115, -44, 197, -300},
        {2, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ActionWorld world(0);
        Actor& actor = actors[0];
        actor.beta = 300;
        actor.actionX = 5, actor.actionY = 6, actor.actionZ = 7;
        LifeAssembler a(0);
        a.op(LM_SPECIAL).word(c.kind);
        world.runOne(a);
        const Actor& special = actors[1];
        // A special object carries -2 in place of a world object index, and a slot left unused
        // keeps -1. The check is fatal because the fields read below have no meaning if the slot
        // is not of the expected kind.
        ASSERT_EQ(special.worldObjectIndex, c.made ? -2 : -1);
        if (!c.made)
            continue;
        // A special object keeps its kind in the anim field.
        EXPECT_EQ(special.anim, c.kind);
        EXPECT_EQ(std::tie(special.roomX, special.roomY, special.roomZ, special.beta), std::make_tuple(c.x, c.y, c.z, c.beta));
    }
}

} // namespace
