// The opcodes on world objects: TAKE, DELETE (with the third game's latch), PUT, PUT_AT, DROP and the
// range checks of FOUND and the others.
#include "lifeWorld.h"

#include "world/life/lifeOpcodes.h"

namespace {

// Kept apart from kLoose, which is 5 as the expected DELETE log line shows, so a test can tell the
// object moved from the object it is moved to.
constexpr int kPlace = 6;

// The inventories and world objects are globals that outlive a fixture, so the inventories are
// emptied both on the way in and on the way out. Each test starts with kLoose lying in room 2 on
// floor 1 and nothing held.
struct ObjectWorld : LifeWorld {
    explicit ObjectWorld(int game) : LifeWorld(game) {
        addActor(0, kSelf);
        clearInventories();
        worldObjects[kLoose].room = 2;
        worldObjects[kLoose].floor = 1;
        // The whole record is reset first; the fields set below would be lost if this came after
        // them.
        worldObjects[kPlace] = WorldObject{};
        worldObjects[kPlace].foundLife = -1;
        // Position, room, floor and beta all differ from those of kLoose, so a value copied from
        // this object can be recognised in the checks.
        worldObjects[kPlace].x = 100, worldObjects[kPlace].y = -20, worldObjects[kPlace].z = 300;
        worldObjects[kPlace].room = 4, worldObjects[kPlace].floor = 2, worldObjects[kPlace].beta = 512;
    }
    ~ObjectWorld() { clearInventories(); }
    // Being held has two halves that must agree: an entry in inventory 0 and bit 0x8000 of the
    // object's foundFlag. The room is left as it was, so a held kLoose still says room 2 until an
    // opcode changes it.
    void hold(int object) {
        inventories[0][inventoryCounts[0]++] = int16_t(object);
        worldObjects[size_t(object)].foundFlag |= 0x8000;
    }
};

// One word or one literal expression, as the game reads the operand.
LifeAssembler& operand(LifeAssembler& a, int game, bool expressionLater, int value) {
    return expressionLater && game >= 2 ? a.lit(value) : a.word(value);
}

// DROP (an expression and a word) or PUT_AT (two words; the fifth game's second is an expression).
LifeAssembler& placeOn(LifeAssembler& a, int game, int canonical, int object, int reference) {
    a.op(canonical);
    if (canonical == LM_DROP)
        return a.lit(object).word(reference);
    // The object word is written before the reference, because it is the argument of the call.
    // Passing 2 for game 4 and 0 for the rest turns the "game >= 2" rule of operand() into "game 4
    // only": games 2 and 3 get a plain word here, though their DELETE takes an expression.
    return operand(a.word(object), game == 4 ? 2 : 0, true, reference);
}

TEST(LifeObjectOpcodes, TakeMovesTheObjectIntoTheCurrentInventory) {
    ObjectWorld world(1);
    LifeAssembler a(1);
    a.op(LM_TAKE).word(kLoose).end();
    world.load({a});
    world.run(0);
    ASSERT_EQ(inventoryCounts[0], 1);
    EXPECT_EQ(inventories[0][0], kLoose);
    EXPECT_EQ(worldObjects[kLoose].room, -1);
    // The mask keeps the top two bits: 0x8000 (held) must be set and 0x4000 (placed) clear.
    EXPECT_EQ(worldObjects[kLoose].foundFlag & 0xC000, 0x8000);
}

TEST(LifeObjectOpcodes, DeleteTakesTheObjectOutOfTheWorldAndKeepsAFoundOnePlaced) {
    struct Case {
        int game, foundBody;
        uint16_t after;
    };
    // Each case starts from 0x8001. With a found body of 5 the held bit gives way to the placed
    // bit, 0x4001; with -1 neither is left, 0x0001. The low bit must survive in both.
    const Case cases[] = {{0, 5, 0x4001}, {0, -1, 0x0001}, {2, 5, 0x4001}, {4, -1, 0x0001}};
    for (const Case& c : cases) {
        ObjectWorld world(c.game);
        world.hold(kLoose);
        worldObjects[kLoose].foundBody = int16_t(c.foundBody);
        // Has to follow hold(), since it overwrites the whole flag word.
        worldObjects[kLoose].foundFlag = 0x8001;
        LifeAssembler a(c.game);
        operand(a.op(LM_DELETE), c.game, true, kLoose).end();
        world.load({a});
        const std::string log = world.run(0);
        EXPECT_EQ(worldObjects[kLoose].foundFlag, c.after) << c.game << " " << c.foundBody;
        EXPECT_EQ(worldObjects[kLoose].room, -1);
        EXPECT_EQ(inventoryCounts[0], 0);
        EXPECT_TRUE(contains(log, "[LIFE] Object 0 (life 0) deletes world object 5\n")) << log;
    }
}

TEST(LifeObjectOpcodes, TheThirdGamesLatchCancelsTheNextDeleteOfThatRunOnly) {
    ObjectWorld world(3);
    world.variables.assign(400, 0);
    // The script variables now live in the fixture's vector, so it must not be resized while vars
    // points into it. The size is 2 for each of the 400 entries, and index 319 must fit.
    vars = world.variables.data();
    varsSize = 800;
    // The latch is tied to script 734, so the archive needs 735 entries; the others hold only an
    // END.
    std::vector<LifeAssembler> scripts(735, LifeAssembler(3).end());
    LifeAssembler fix(3);
    // Trying to set variable 319 to 10 while it is 12 arms the latch. The checks expect the
    // variable to stay 12, the first DELETE to be skipped and the second to work.
    fix.setVar(319, 10).op(LM_DELETE).lit(kLoose).op(LM_DELETE).lit(kPlace).end();
    scripts[734] = fix;
    world.load(scripts);
    vars[319] = 12;
    world.run(734);
    EXPECT_EQ(worldObjects[kLoose].room, 2) << "the first DELETE is cancelled";
    EXPECT_EQ(worldObjects[kPlace].room, -1) << "the second is carried out";
    EXPECT_EQ(vars[319], 12);
}

TEST(LifeObjectOpcodes, PutSetsThePlaceAndTakesTheObjectOutOfTheInventory) {
    for (int game : {0, 4}) {
        ObjectWorld world(game);
        world.hold(kLoose);
        LifeAssembler a(game);
        a.op(LM_PUT);
        // Operand order: object, x, y, z, room, floor, alpha, beta, gamma.
        for (int w : {kLoose, 10, 20, 30, 7, 3, 1, 2, 3})
            a.word(w);
        a.end();
        world.load({a});
        world.run(0);
        const WorldObject& o = worldObjects[kLoose];
        EXPECT_EQ(o.x, 10);
        EXPECT_EQ(o.y, 20);
        EXPECT_EQ(o.z, 30);
        EXPECT_EQ(o.room, 7);
        EXPECT_EQ(o.floor, 3);
        EXPECT_EQ(o.alpha, 1);
        EXPECT_EQ(o.beta, 2);
        EXPECT_EQ(o.gamma, 3);
        // PUT swaps the held bit for the placed bit: 0x8000 becomes 0x4000.
        EXPECT_EQ(o.foundFlag & 0xC000, 0x4000) << game;
        EXPECT_EQ(inventoryCounts[0], 0);
    }
}

TEST(LifeObjectOpcodes, PutAtAndDropInTheGamesThatPutPlaceTheObjectAtTheOther) {
    struct Case {
        int game, canonical;
    };
    const Case cases[] = {{0, LM_PUT_AT}, {4, LM_PUT_AT}, {0, LM_DROP}, {1, LM_DROP}, {4, LM_DROP}};
    for (const Case& c : cases) {
        ObjectWorld world(c.game);
        world.hold(kLoose);
        LifeAssembler a(c.game);
        // kLoose is the object moved and kPlace the reference, so the values expected below are
        // those the fixture gave kPlace.
        placeOn(a, c.game, c.canonical, kLoose, kPlace).end();
        world.load({a});
        world.run(0);
        const WorldObject& o = worldObjects[kLoose];
        EXPECT_EQ(o.x, 100) << c.game << " " << c.canonical;
        EXPECT_EQ(o.z, 300);
        EXPECT_EQ(o.room, 4);
        EXPECT_EQ(o.floor, 2);
        EXPECT_EQ(o.beta, 512);
        EXPECT_EQ(inventoryCounts[0], 0);
    }
}

TEST(LifeObjectOpcodes, ANumberOutsideTheWorldObjectsIsLoggedAndChangesNothing) {
    struct Case {
        int game, canonical;
        const char* line;
    };
    const Case cases[] = {
        {1, LM_FOUND, "[LIFE] FOUND: world object 99 out of bounds (size 12)"},
        {1, LM_TAKE, "[LIFE] TAKE: world object 99 out of bounds (size 12)"},
        {0, LM_DELETE, "[LIFE] DELETE: world object 99 out of bounds (size 12)"},
        {3, LM_DELETE, "[LIFE] DELETE: world object 99 out of bounds (size 12)"},
        {2, LM_PUT_AT, "[LIFE] PUT_AT: world object 99 out of bounds (size 12)"},
        {2, LM_DROP, "[LIFE] DROP: world object 99 out of bounds (size 12)"},
        {0, LM_PUT, "[LIFE] PUT: world object 99 out of bounds (size 12)"},
    };
    for (const Case& c : cases) {
        ObjectWorld world(c.game);
        // The held object is the witness: its count of 1 and its room 2 must come through
        // unchanged.
        world.hold(kLoose);
        LifeAssembler a(c.game);
        // Only the moved object is out of range; the reference stays valid, so the message can
        // come from one operand alone.
        if (c.canonical == LM_DROP || c.canonical == LM_PUT_AT)
            placeOn(a, c.game, c.canonical, 99, kLoose);
        else if (c.canonical == LM_PUT)
            a.op(LM_PUT).word(99).word(1).word(2).word(3).word(4).word(5).word(6).word(7).word(8);
        else
            operand(a.op(c.canonical), c.game, c.canonical == LM_DELETE, 99);
        // This instruction is reached only if the rejected opcode still consumed all its operands;
        // otherwise the cursor would stop inside them and variable 1 would not become 6.
        a.setVar(1, 6).end();
        world.load({a});
        const std::string log = world.run(0);
        EXPECT_TRUE(contains(log, c.line)) << c.game << " " << c.canonical << "\n" << log;
        EXPECT_EQ(vars[1], 6) << "the run goes on";
        EXPECT_EQ(inventoryCounts[0], 1);
        EXPECT_EQ(worldObjects[kLoose].room, 2);
    }
}

} // namespace
