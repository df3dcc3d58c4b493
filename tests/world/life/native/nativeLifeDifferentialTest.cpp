// Every compared fixture script runs twice from the same world, once interpreted and once as its
// translation built into this program: variables, constants, world objects, actors, inventories
// and the end of the game must come out the same, RANDOM draws included.
#include "../lifeWorld.h"
#include "nativeLifeFixtures.h"

#include "platform/mainThread.h"
#include "world/life/nativeLifeRuntime.h"
#include "world/life/nativeLifeScripts.h"

#include <cstring>

// The generator writes the source that defines these three from the same fixture list, so an index
// here is a life number. An entry is null where the translator left the script to the interpreter.
extern const NativeLifeScript fixtureNativeLifeScripts[];
extern const int fixtureNativeLifeScriptCount;
void registerFixtureNativeLifeScripts();

namespace {

// A deep copy of the world state a script can change, so one run can be undone before the next.
// The random generator is not part of it: runOnce() seeds that itself. actorIndex is only recorded
// for comparison, and restore() does not write it back.
struct Snapshot {
    std::vector<int16_t> variables;
    std::vector<int16_t> constants;
    std::vector<WorldObject> objects;
    std::vector<uint8_t> actorBytes;
    // Both inventory lists lie end to end, followed by five single values: two counts, two items
    // in hand and the current inventory. take() and restore() must agree on this order.
    int16_t inventoryState[2 * kInventoryListSize + 5] = {};
    int32_t gameOverState = 0;
    int32_t actorIndex = 0;

    static Snapshot take() {
        Snapshot s;
        // varsSize counts bytes, so half of it is the number of 16-bit variables.
        s.variables.assign(vars, vars + varsSize / 2);
        s.constants = std::vector<int16_t>(CVars.begin(), CVars.end());
        s.objects = std::vector<WorldObject>(worldObjects.begin(), worldObjects.end());
        s.actorBytes.resize(sizeof actors);
        std::memcpy(s.actorBytes.data(), actors, sizeof actors);
        std::memcpy(s.inventoryState, inventories, sizeof inventories);
        int16_t* rest = s.inventoryState + 2 * kInventoryListSize;
        rest[0] = inventoryCounts[0], rest[1] = inventoryCounts[1], rest[2] = inHand[0], rest[3] = inHand[1];
        rest[4] = currentInventory;
        s.gameOverState = gameOver;
        s.actorIndex = currentActorIndex;
        return s;
    }
    // Needed before each run that is to be compared, since the run before it has changed the
    // globals. The game-over state goes back too, or a script that ended the game would leave its
    // mark on the next fixture.
    void restore() const {
        std::copy(variables.begin(), variables.end(), vars);
        CVars.assign(constants.begin(), constants.end());
        worldObjects.assign(objects.begin(), objects.end());
        std::memcpy(actors, actorBytes.data(), sizeof actors);
        std::memcpy(inventories, inventoryState, sizeof inventories);
        const int16_t* rest = inventoryState + 2 * kInventoryListSize;
        inventoryCounts[0] = rest[0], inventoryCounts[1] = rest[1], inHand[0] = rest[2], inHand[1] = rest[3];
        currentInventory = rest[4];
        gameOver = gameOverState;
    }
};

void expectSame(const Snapshot& interpreted, const Snapshot& native, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(interpreted.variables, native.variables);
    EXPECT_EQ(interpreted.constants, native.constants);
    // A fatal check, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ(interpreted.objects.size(), native.objects.size());
    for (size_t i = 0; i < interpreted.objects.size(); ++i)
        EXPECT_EQ(std::memcmp(&interpreted.objects[i], &native.objects[i], sizeof(WorldObject)), 0) << "world object " << i;
    for (size_t byte = 0; byte < interpreted.actorBytes.size(); ++byte)
        if (interpreted.actorBytes[byte] != native.actorBytes[byte]) {
            // The flat byte offset is split into the actor's slot and the offset inside that
            // actor, which leads to the field. Only the first difference is reported, so one wrong
            // field does not bury the log.
            ADD_FAILURE() << "actor slot " << byte / sizeof(Actor) << " differs at byte " << byte % sizeof(Actor);
            break;
        }
    EXPECT_EQ(std::memcmp(interpreted.inventoryState, native.inventoryState, sizeof interpreted.inventoryState), 0)
        << "inventories";
    EXPECT_EQ(interpreted.gameOverState, native.gameOverState) << "game over";
    EXPECT_EQ(interpreted.actorIndex, native.actorIndex) << "current actor";
}

// A world with something different in every field the fixtures read.
struct NativeWorld : LifeWorld {
    std::vector<NativeLifeFixture> fixtures = nativeLifeFixtures();

    // Values follow from the index, so reading a neighbour's field usually shows up as a different
    // result. Object 3, for example, stands at 300, -21, 53. The scripts are loaded in fixture
    // order, which makes each one's index its life number.
    NativeWorld() : LifeWorld(0, kFixtureObjects) {
        for (int object = 0; object < kFixtureObjects; ++object) {
            WorldObject& o = worldObjects[size_t(object)];
            o.x = int16_t(100 * object), o.y = int16_t(-7 * object), o.z = int16_t(50 + object);
            o.room = int16_t(object % 3), o.floor = int16_t(object % 2);
            o.foundFlag = uint16_t(object == 1 ? 0x8000 : object == 2 ? 0x4000 : object == 3 ? 0x1000 : 0);
            o.life = int16_t(object);
            o.body = int16_t(object + 1);
            o.anim = int16_t(object + 2);
        }
        // Object and slot numbers are the same here, so objects 4 to 7 are left without an actor.
        for (int slot = 0; slot < kFixtureObjectsWithActor; ++slot) {
            Actor& actor = addActor(slot, slot);
            actor.anim = int16_t(10 + slot), actor.frame = int16_t(slot), actor.body = int16_t(20 + slot);
            actor.alpha = int16_t(slot * 3), actor.beta = int16_t(256 * slot), actor.gamma = int16_t(slot * 5);
            actor.worldX = int16_t(100 * slot), actor.worldY = int16_t(10 * slot), actor.worldZ = int16_t(-30 * slot);
            actor.room = int16_t(slot % 2), actor.floor = 0, actor.life = int16_t(slot), actor.lifeMode = 1;
            actor.chrono = 1000 - 60 * 3 * slot, actor.roomChrono = 1000 - 60 * slot;
            // Contacts are entered on both sides: slot 0 touches slot 1, whose colBy is 0, and
            // slot 0 hits slot 2, whose hitBy is 0. The other entries hold -1.
            actor.col[0] = int16_t(slot == 0 ? 1 : -1), actor.colBy = int16_t(slot == 1 ? 0 : -1);
            actor.hit = int16_t(slot == 0 ? 2 : -1), actor.hitBy = int16_t(slot == 2 ? 0 : -1);
            // The box reaches 20 to each side of the actor in x and z. Slot 2 at 200, -60 gets x
            // from 180 to 220 and z from -80 to -40.
            actor.zv = ZV{int16_t(100 * slot - 20), int16_t(100 * slot + 20), -50, 0,
                          int16_t(-30 * slot - 20), int16_t(-30 * slot + 20)};
            actor.hitForce = int16_t(slot + 4), actor.mark = int16_t(slot), actor.trackNumber = int16_t(slot - 1);
        }
        // Variable 1 starts at -17 and variable 2 at -14; the paths taken in several fixtures
        // depend on these values.
        for (size_t i = 0; i < variables.size(); ++i)
            variables[i] = int16_t(i * 3 - 20);
        CVars.assign(45, 0);
        for (size_t i = 0; i < CVars.size(); ++i)
            CVars[i] = int16_t(i + 1);
        clearInventories();
        gameOver = 0;
        currentAction = 0x2000;
        frameJoyD = 4 | 1;
        frameClick = 1;
        std::vector<LifeAssembler> scripts;
        for (const NativeLifeFixture& fixture : fixtures)
            scripts.push_back(fixture.script);
        load(scripts);
        clearNativeLifeScripts();
        quitRequested.store(true); // the game-over waits end at once
    }
    // The registry, the quit flag and the game-over state outlive this object, so they are reset
    // for the tests that follow.
    ~NativeWorld() {
        clearNativeLifeScripts();
        quitRequested.store(false);
        gameOver = 0;
    }

    // The same seed before both kinds of run makes their draws comparable. Clearing the registry
    // first keeps a translation from an earlier call out of an interpreted run; a native run then
    // registers just its own function, with the stamp of the script loaded now. The caller
    // restores the world beforehand.
    Snapshot runOnce(int life, bool native, std::string& log) {
        seedLifeRandom(4242);
        options.enableNativeLifeScripts = native;
        clearNativeLifeScripts();
        if (native)
            registerNativeLifeScript(life, fixtureNativeLifeScripts[life], stampLifeScript(life));
        log = run(life, 0);
        return Snapshot::take();
    }
};

TEST(NativeLifeDifferential, EveryComparedFixtureEndsAsTheInterpreterEndsIt) {
    NativeWorld world;
    ASSERT_EQ(fixtureNativeLifeScriptCount, int(world.fixtures.size()));
    const Snapshot start = Snapshot::take();
    int compared = 0;
    for (size_t life = 0; life < world.fixtures.size(); ++life) {
        const NativeLifeFixture& fixture = world.fixtures[life];
        if (!fixture.compared)
            continue;
        // Stops the test if a compared fixture has no translation, as there would be no native
        // function to run.
        ASSERT_NE(fixtureNativeLifeScripts[life], nullptr) << fixture.what;
        std::string interpretedLog, nativeLog;
        start.restore();
        const Snapshot interpreted = world.runOnce(int(life), false, interpretedLog);
        start.restore();
        const Snapshot native = world.runOnce(int(life), true, nativeLog);
        expectSame(interpreted, native, fixture.what);
        // The run did something: a fixture that changes nothing would compare equal for nothing.
        const bool changed = interpreted.variables != start.variables || interpreted.gameOverState != 0 ||
                             std::memcmp(interpreted.actorBytes.data(), start.actorBytes.data(), sizeof actors) != 0 ||
                             interpreted.constants != start.constants;
        EXPECT_TRUE(changed) << fixture.what;
        ++compared;
    }
    start.restore();
    // Keeps the test from passing with few or no comparisons when fixtures lose their compared
    // flag.
    EXPECT_GE(compared, 15);
}

// Calls the function of fixture 4, the random draws, directly with three life numbers and both
// flag values. The six outcomes must equal the first, which shows that neither argument affects
// this script.
TEST(NativeLifeDifferential, TheSameScriptRunsAlikeWhateverItsLifeNumberAndFoundLifeArgument) {
    NativeWorld world;
    const Snapshot start = Snapshot::take();
    std::vector<Snapshot> outcomes;
    for (int32_t lifeNumber : {0, 5, -1})
        for (bool callFoundLife : {false, true}) {
            start.restore();
            seedLifeRandom(9);
            // A direct call skips run(), so the current life number and the actor pointers and
            // indices are set by hand.
            currentLifeNumber = 4;
            lifeActor = currentActor = &actors[0];
            lifeActorIndex = currentActorIndex = 0;
            fixtureNativeLifeScripts[4](lifeNumber, callFoundLife);
            outcomes.push_back(Snapshot::take());
        }
    for (const Snapshot& outcome : outcomes)
        expectSame(outcomes.front(), outcome, "random draws");
    start.restore();
}

TEST(NativeLifeDifferential, GameOverEndsTheNativeRunAsItEndsTheInterpretedOne) {
    for (const char* what : {"game over ends the run", "wait for game over ends the run"}) {
        NativeWorld world;
        size_t life = 0;
        // The text must match a fixture's name exactly, since the search ends only on a match.
        while (std::strcmp(world.fixtures[life].what, what) != 0)
            ++life;
        std::string log;
        world.runOnce(int(life), true, log);
        EXPECT_EQ(gameOver, 1) << what;
        EXPECT_EQ(world.variables[1], 1) << what;
        // Variable 2 still has its starting value of -14, while variable 1 has gone from -17 to 1.
        EXPECT_EQ(world.variables[2], 2 * 3 - 20) << what << ": the statement after it must not run";
    }
}

// The loop has no exit of its own, so the run can end only through the step count kept at its
// label.
TEST(NativeLifeDifferential, AnEndlessNativeLoopSpendsTheRunsBudgetAndEnds) {
    NativeWorld world;
    size_t life = 0;
    while (std::strcmp(world.fixtures[life].what, "an endless loop") != 0)
        ++life;
    std::string log;
    world.runOnce(int(life), true, log);
    EXPECT_TRUE(contains(log, "more than 100000 instructions in one run, run stopped")) << log;
}

TEST(NativeLifeDifferential, TheRegistrarOffersEveryTranslatedScriptAndTheSafeOnesStay) {
    NativeWorld world;
    registerFixtureNativeLifeScripts();
    int expected = 0;
    for (size_t life = 0; life < world.fixtures.size(); ++life) {
        const bool translated = fixtureNativeLifeScripts[life] != nullptr;
        // A translation is expected in the registry only if its script also passes the safety
        // check; a null entry or an unsafe script must give null when looked up.
        const bool safe = translated && isLifeScriptSafe(int32_t(life));
        EXPECT_EQ(findNativeLifeScript(int32_t(life)), safe ? fixtureNativeLifeScripts[life] : nullptr)
            << world.fixtures[life].what;
        expected += safe;
    }
    EXPECT_EQ(getNativeLifeScriptCount(), expected);
    // The dump file does not exist, so the result rests on the registered scripts alone, and each
    // of them must count as verified.
    const std::string log = captureLog([] { validateNativeLifeScripts("no such dump file"); });
    EXPECT_TRUE(contains(log, "[LIFE] Native script validation: " + std::to_string(expected) + " verified, 0 disabled")) << log;
}

} // namespace

TEST(NativeLifeRuntime, TheTargetScopeGivesTheCurrentActorBackOnEveryWayOut) {
    NativeWorld world;
    currentActorIndex = 0;
    currentActor = &actors[0];
    struct Case {
        int object;
        bool known, found;
        int slotInside;
    };
    // Object 2 has an actor, so slot 2 becomes current. Object 6 is known but has no actor, and 11
    // and -1 are not objects at all; in these cases slot 0 stays current. Only the unknown ones
    // may log a line.
    const Case cases[] = {{2, true, true, 2}, {6, true, false, 0}, {11, false, false, 0}, {-1, false, false, 0}};
    for (const Case& c : cases) {
        std::string log = captureLog([&] {
            LifeTargetScope scope(c.object);
            EXPECT_EQ(scope.known, c.known) << c.object;
            EXPECT_EQ(scope.found, c.found) << c.object;
            EXPECT_EQ(currentActorIndex, c.slotInside) << c.object;
            EXPECT_EQ(currentActor, &actors[c.slotInside]) << c.object;
        });
        EXPECT_EQ(currentActor, &actors[0]);
        EXPECT_EQ(contains(log, "target prefix: world object"), !c.known) << log;
    }
    // Stack unwinding runs the scope's destructor before the handler is entered, so slot 0 must be
    // current again after slot 3 was.
    try {
        LifeTargetScope scope(3);
        EXPECT_EQ(currentActor, &actors[3]);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(currentActorIndex, 0) << "an exception leaves the scope too";
    EXPECT_EQ(currentActor, &actors[0]);
}
