// The opcodes on game constants, on the running actor and its world object, and on the inventories.
#include "lifeWorld.h"

#include "world/life/lifeOpcodes.h"

namespace {

constexpr int kThird = 5;

// The inventories, the current action and the enable flag are shared state outside the fixture.
// They are reset on entry so that a test starts from known values, and the inventories again on
// exit.
struct ActorWorld : LifeWorld {
    explicit ActorWorld(int game) : LifeWorld(game) {
        addActor(0, kSelf);
        clearInventories();
        currentAction = 0;
        inventoryEnabled = 0;
    }
    ~ActorWorld() { clearInventories(); }
    // Loads the script as number 0 and runs it, returning the log. The script is taken as it is,
    // so each test closes it with end(). It can be called again on the same world, whose actors
    // keep what the first run did.
    std::string runOne(const LifeAssembler& a) {
        load({a});
        return run(0);
    }
};

// Valid indices are 0 to 7. The cases take the last valid one (7), the first one past the end (8)
// and a negative one; the last two must be logged. The first game has its own opcode for this,
// hence the choice by game.
TEST(LifeConstantOpcodes, SetTheConstantByIndexAndRefuseAnIndexOutsideThem) {
    struct Case {
        int game, index, value;
        bool stored;
    };
    const Case cases[] = {{0, 2, 7, true}, {1, 5, -3, true}, {4, 7, 300, true}, {3, 8, 9, false}, {2, -1, 9, false}};
    for (const Case& c : cases) {
        ActorWorld world(c.game);
        LifeAssembler a(c.game);
        a.op(c.game == 0 ? LM_C_VAR : LM_MODIF_C_VAR).word(c.index).lit(c.value).setVar(1, 4).end();
        const std::string log = world.runOne(a);
        if (c.stored)
            EXPECT_EQ(CVars[size_t(c.index)], c.value) << c.game;
        else
            EXPECT_TRUE(contains(log, "[LIFE] Constant " + std::to_string(c.index) + " out of bounds (size 8)")) << log;
        EXPECT_EQ(vars[1], 4) << c.game; // the run goes on after the opcode
    }
}

// Neither opcode has an effect to check here. What matters is the length: one word for RND_FREQ
// and none for GET_MATRICE, or the assignment that follows would be decoded from the wrong
// position.
TEST(LifeConstantOpcodes, RndFreqAndGetMatriceReadTheirOperandsOnly) {
    ActorWorld world(2);
    LifeAssembler a(2);
    a.op(LM_RND_FREQ).word(19).op(LM_GET_MATRICE).setVar(1, 6).end();
    world.runOne(a);
    EXPECT_EQ(vars[1], 6);
}

// The first LIFE writes the 5 that is already there and must stay silent; the second changes it to
// 9 and gives the log line.
TEST(LifeActorOpcodes, LifeChangesTheLifeAndLogsOnlyAChange) {
    ActorWorld world(1);
    actors[0].life = 5;
    LifeAssembler a(1);
    a.op(LM_LIFE).word(5).op(LM_LIFE).word(9).end();
    const std::string log = world.runOne(a);
    EXPECT_EQ(actors[0].life, 9);
    EXPECT_TRUE(contains(log, "[LIFE] Object 3: life 5 -> 9 (script 0)\n")) << log;
    EXPECT_FALSE(contains(log, "life 5 -> 5")) << log;
}

TEST(LifeActorOpcodes, LifeModeComparesTheLowBitsInTheMiddleGames) {
    struct Case {
        int game, before, operand, after;
    };
    // In games 2 and 3 the operand is compared with the low bits of the mode, and a match keeps
    // the whole old value: 5 is binary 101, its low two bits are 1, so operand 1 leaves 5. Operand
    // 2 differs and is stored. Games 0 and 1 store the operand in any case, so 5 becomes 1.
    const Case cases[] = {{3, 5, 1, 5}, {3, 5, 2, 2}, {2, 6, 2, 6}, {0, 5, 1, 1}, {1, 5, 1, 1}};
    for (const Case& c : cases) {
        ActorWorld world(c.game);
        actors[0].lifeMode = int16_t(c.before);
        LifeAssembler a(c.game);
        a.op(LM_LIFE_MODE).word(c.operand).end();
        world.runOne(a);
        EXPECT_EQ(actors[0].lifeMode, c.after) << c.game << " " << c.before << " " << c.operand;
    }
}

// In the later games the new value is the old bits outside the mask joined with the operand's bits
// inside it. For 0x0022 and 0xFFFF that is 0x0022 | 0x05D1 = 0x05F3. Losing the animated bit
// 0x0001 then adds 0x0004 and 0x0008, which the first game does not do.
TEST(LifeActorOpcodes, TypeKeepsTheOtherFlagsAndStopsOrStartsTheAnimation) {
    struct Case {
        int game;
        uint16_t before, operand, after;
    };
    const Case cases[] = {
        {0, 0x0001, 0x0400, 0x0400},                   // the first game only masks
        {2, 0x0000, 0x0400, 0x0400},                   // 0x0400 is in the mask
        {2, 0x0022, 0xFFFF, 0x0022 | 0x05D1},          // the kept bits stay, the others come from the operand
        {3, 0x0001, 0x0010, 0x0010 | 0x0004 | 0x0008}, // animated no more: stays drawn
        {4, 0x0000, 0x0001, 0x0001},                   // animated again: its drawn rectangle is released
    };
    for (const Case& c : cases) {
        ActorWorld world(c.game);
        actors[0].flags = c.before;
        LifeAssembler a(c.game);
        a.op(LM_TYPE).word(int16_t(c.operand)).end();
        world.runOne(a);
        EXPECT_EQ(actors[0].flags, c.after) << c.game << " " << std::hex << c.before << " " << c.operand;
    }
}

// TEST_COL changes bit 0 only, and a nonzero operand counts as 1: 2 becomes 3 with operand 5 and
// returns to 2 with operand 0. FOUND_FLAG keeps the high bits 0xA000 and replaces the rest, so
// 0xA123 with 0x0041 gives 0xA041. FOUND_WEIGHT is stored in trackPosition.
TEST(LifeActorOpcodes, TestColChronoStageLifeAndTheFoundFields) {
    for (int game : {0, 3}) {
        ActorWorld world(game);
        actors[0].testCol = 2;
        worldObjects[kSelf].foundFlag = 0xA123;
        setGameClock(4321);
        LifeAssembler a(game);
        a.op(LM_TEST_COL).word(5).op(LM_START_CHRONO);
        a.op(LM_FOUND_NAME).word(11).op(LM_FOUND_BODY).word(12).op(LM_FOUND_LIFE).word(13);
        a.op(LM_FOUND_FLAG).word(0x0041).op(LM_FOUND_WEIGHT).word(14);
        // STAGE_LIFE is left out of the first game's script, so its result is checked only for the
        // later game.
        if (game != 0)
            a.op(LM_STAGE_LIFE).word(15);
        a.end();
        world.runOne(a);
        EXPECT_EQ(actors[0].testCol, 3);
        EXPECT_EQ(actors[0].chrono, 4321);
        const WorldObject& o = worldObjects[kSelf];
        EXPECT_EQ(o.foundName, 11);
        EXPECT_EQ(o.foundBody, 12);
        EXPECT_EQ(o.foundLife, 13);
        EXPECT_EQ(o.foundFlag, 0xA041);
        EXPECT_EQ(o.trackPosition, 14);
        if (game != 0) {
            EXPECT_EQ(o.stageLife, 15);
        }

        LifeAssembler off(game);
        off.op(LM_TEST_COL).word(0).end();
        world.runOne(off);
        EXPECT_EQ(actors[0].testCol, 2);
    }
}

// The table has 12 entries, so index 40 must be refused before anything is written. Both opcodes
// still have to consume their operand, which the assignment to variable 1 confirms.
TEST(LifeActorOpcodes, AnActorWhoseWorldObjectIsOutsideTheTableChangesNothing) {
    ActorWorld world(2);
    actors[0].worldObjectIndex = 40;
    LifeAssembler a(2);
    a.op(LM_FOUND_NAME).word(11).op(LM_STAGE_LIFE).word(3).setVar(1, 6).end();
    const std::string log = world.runOne(a);
    EXPECT_TRUE(contains(log, "[LIFE] FOUND_NAME: world object 40 out of bounds (size 12)")) << log;
    EXPECT_TRUE(contains(log, "[LIFE] STAGE_LIFE: world object 40 out of bounds (size 12)")) << log;
    EXPECT_EQ(vars[1], 6);
}

// The same object number is encoded in two ways, and reading one as the other would give a wrong
// number. The second IN_HAND, with 300, is refused and logged, and the hand keeps the object from
// the first.
TEST(LifeInventoryOpcodes, InHandReadsAWordInTheFirstGamesAndAnExpressionLater) {
    struct Case {
        int game;
        bool expression;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{4, true}}) {
        ActorWorld world(c.game);
        vars[2] = kOther;
        LifeAssembler a(c.game);
        a.op(LM_IN_HAND);
        if (c.expression)
            a.var(2);
        else
            a.word(kOther);
        a.op(LM_IN_HAND);
        if (c.expression)
            a.lit(300);
        else
            a.word(300);
        a.end();
        const std::string log = world.runOne(a);
        EXPECT_EQ(inHand[0], kOther) << c.game;
        EXPECT_TRUE(contains(log, "[LIFE] IN_HAND: world object 300 out of bounds (size 12)")) << log;
    }
}

// Bit 0x8000 marks the objects of the current inventory. Changing to inventory 1 takes it from the
// object of inventory 0 (0x8001 becomes 0x0001) and gives it to both objects of inventory 1.
// SET_INVENTORY 2 is logged but leaves inventory 1 current, and with it these bits.
TEST(LifeInventoryOpcodes, SetInventoryMovesTheHeldBitsAndLogs) {
    ActorWorld world(3);
    inventories[0][0] = kSelf;
    inventoryCounts[0] = 1;
    inventories[1][0] = kOther;
    inventories[1][1] = kThird;
    inventoryCounts[1] = 2;
    worldObjects[kSelf].foundFlag = 0x8001;
    LifeAssembler a(3);
    a.op(LM_SET_INVENTORY).word(1).op(LM_SET_INVENTORY).word(2).op(LM_INVENTORY).word(1).end();
    const std::string log = world.runOne(a);
    EXPECT_EQ(currentInventory, 1);
    EXPECT_EQ(worldObjects[kSelf].foundFlag, 0x0001);
    EXPECT_EQ(worldObjects[kOther].foundFlag, 0x8000);
    EXPECT_EQ(worldObjects[kThird].foundFlag, 0x8000);
    EXPECT_TRUE(contains(log, "[LIFE] SET_INVENTORY 1\n[LIFE] SET_INVENTORY 2\n")) << log;
    EXPECT_EQ(inventoryEnabled, 1);
}

// Where the opcode acts, it empties the inventory and also drops what refers to its objects: the
// hand becomes -1, the action 0, and the object loses 0x8000 but keeps 0x0002. In games 1 and 2 it
// only logs, and all four values stay.
TEST(LifeInventoryOpcodes, DelInventoryEmptiesTheCurrentOneInTheLastTwoGamesOnly) {
    for (int game : {1, 2, 3, 4}) {
        ActorWorld world(game);
        inventories[0][0] = kOther;
        inventoryCounts[0] = 1;
        inHand[0] = kOther;
        currentAction = 4;
        worldObjects[kOther].foundFlag = 0x8002;
        LifeAssembler a(game);
        a.op(LM_DEL_INVENTORY).end();
        const std::string log = world.runOne(a);
        const bool acts = game >= 3;
        EXPECT_EQ(inventoryCounts[0], acts ? 0 : 1) << game;
        EXPECT_EQ(inHand[0], acts ? -1 : kOther) << game;
        EXPECT_EQ(currentAction, acts ? 0 : 4) << game;
        EXPECT_EQ(worldObjects[kOther].foundFlag, acts ? 0x0002 : 0x8002) << game;
        EXPECT_TRUE(contains(log, acts ? "[LIFE] DEL_INVENTORY 0\n" : "[LIFE] DEL_INVENTORY only known in VELD3 and Orvane\n"))
            << log;
    }
}

} // namespace
