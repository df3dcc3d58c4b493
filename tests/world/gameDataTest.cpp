// Loading a game's objects, variables and constants, its caches and the state cleared with them;
// the test writer of the data files against the independent python3 writer and reader.
#include "worldFixture.h"
#include "world/world.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"
#include "world/trackMovement.h"

#include "data/data.h"
#include "support/missingTools.h"
#include "support/sampleBytes.h"
#include "support/soundProbe.h"

#include <algorithm>
#include <fstream>

namespace {

// Writes the loaded table in the text form of the Python reader's dump, so the two can be compared
// as strings.
std::string dumpObjects() {
    std::string out;
    for (size_t i = 0; i < worldObjects.size(); ++i) {
        const WorldObject& o = worldObjects[i];
        // The order is that of the words in the file, from word 0 to word 26, and must stay so.
        // The two flag fields are cast to signed because the dump prints signed words: 0x8021
        // appears as -32735.
        const int w[] = {o.actorIndex,
                         o.body,
                         int16_t(o.flags),
                         o.zvType,
                         o.foundBody,
                         o.foundName,
                         int16_t(o.foundFlag),
                         o.foundLife,
                         o.x,
                         o.y,
                         o.z,
                         o.alpha,
                         o.beta,
                         o.gamma,
                         o.floor,
                         o.room,
                         o.lifeMode,
                         o.life,
                         o.stageLife,
                         o.anim,
                         o.frame,
                         o.animType,
                         o.animInfo,
                         o.trackMode,
                         o.trackNumber,
                         o.trackPosition,
                         o.mark};
        out += "object " + std::to_string(i) + ":";
        // The first game stores 26 words per object and has no mark, so the last entry is left out
        // for it.
        for (int k = 0; k < (gameId == VELD1 ? 26 : 27); ++k)
            out += " " + std::to_string(w[k]);
        out += "\n";
    }
    return out;
}

// Objects whose words are all different, with the collision bit already set.
WorldDataSpec sampleGame(int game, int count) {
    WorldDataSpec spec;
    spec.game = game;
    spec.hasObjects = spec.hasVars = spec.hasDefines = true;
    for (int i = 0; i < count; ++i) {
        std::vector<int16_t> w(game == VELD1 ? 26 : 27);
        // A word's value tells its object and position: word 25 of the second object is 200 + 25 =
        // 225. Every third word is lowered by 3000 to make it negative, so a lost sign shows as
        // well as a swapped field.
        for (size_t k = 0; k < w.size(); ++k)
            w[k] = int16_t((i + 1) * 100 + int(k) - (k % 3 == 0 ? 3000 : 0));
        w[0] = -1;
        // The loader sets bit 0x20 itself. Having it in the file already keeps the loaded flags
        // equal to what Python reads, and bit 0x8000 tests the sign.
        w[2] = int16_t(0x20 | 0x8001);
        spec.objects.push_back(w);
    }
    spec.vars = {1, -2, 300, 32767};
    // Steps of 257 change both bytes of the word, so swapped bytes would show. Entry 8 is 8 x 257
    // - 1000 = 1056, the number that the comparison with Python looks for in the first game.
    for (int i = 0; i < 16; ++i)
        spec.defines.push_back(int16_t(i * 257 - 1000));
    return spec;
}

// Returns what the script prints; the arguments must already be quoted for the shell.
std::string python(const std::string& arguments) {
    return commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/worldData.py") + " " + arguments);
}

} // namespace

// One description goes through both writers, as JSON to the Python script and directly to
// worldDataFiles, and the resulting files are compared. A mistake in the layout would have to be
// made in both to pass.
TEST(WorldDataWriter, AgreesWithThePythonWriterByteForByte) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    ScratchFolder folder;
    for (int game : {0, 4}) {
        WorldDataSpec spec = sampleGame(game, 3);
        FixtureFloor floor;
        floor.number = 3;
        floor.etage = game != ORVANE;
        FixtureRoom room;
        room.world = {10, -20, 30};
        room.cameras = {0, 1};
        room.hard = {{-100, 100, -200, 0, -100, 100, 5, 9}};
        room.zones = {{0, 50, -10, 0, 0, 50, 1, 0}, {60, 90, -10, 0, 0, 50, 7, 10}};
        // The default room, camera and view follow filled ones, so the writers must also agree on
        // how empty lists are laid out after data.
        floor.rooms = {room, FixtureRoom{}};
        FixtureCamera camera;
        camera.values = {1, 2, 3, 4, 5, 6, 700, 300, 280};
        FixtureView view;
        view.room = 1;
        view.light = {7, 8, 9};
        view.masks = {{{1, 2, 3, 4}}, {}};
        view.polygons = {{{0, 0}, {10, 0}, {10, 10}}};
        view.animZones = {{{5, 5, 6, 6}, {7, 7, 8, 8}}};
        view.visibility = {{-5, -5, 5, 5}};
        // The second entry has an empty first list and outlines of two points and one point, the
        // smallest shapes in this description.
        view.polygonMasks = std::vector<FixturePolygonMask>{{{{0, 0, 10, 10}, {20, 20, 30, 30}}, {{{1, 2}, {30, 2}, {30, 40}}}},
                                                            {{}, {{{5, 5}, {9, 9}}, {{100, 100}}}}};
        camera.views = {view, FixtureView{}};
        floor.cameras = {camera, FixtureCamera{}};
        // Only ORVANE gets lights here, and it is also the game whose floor is written with etage
        // off.
        if (game == ORVANE)
            floor.lights[0] = std::vector<uint8_t>(30, 0x11);
        spec.floors.push_back(floor);

        const std::string dir = folder.file("py" + std::to_string(game));
        folder.write("spec.json", toJson(spec));
        // Without a successful run there would be no files to compare, so a failure ends the test
        // here.
        ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/worldData.py") + " write " +
                             shellQuoted(folder.file("spec.json")) + " " + shellQuoted(dir)),
                  0);
        for (const auto& [name, bytes] : worldDataFiles(spec))
            EXPECT_EQ(folder.read("py" + std::to_string(game) + "/" + name), bytes) << name << " game " << game;
    }
}

// The files come from the C++ writer, but the expected text comes from Python's reader, so the
// loader isn't checked against its own idea of the format.
TEST(GameData, LoadedObjectsMatchPythonsOwnReading) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    for (int game : {0, 4}) {
        WorldFolder world(game);
        writeWorldData(sampleGame(game, 5), world.path());
        ASSERT_TRUE(captureLog([] { loadGameData(); }).find("refused") == std::string::npos);
        const std::string fromPython =
            python("dump " + std::to_string(game) + " " + shellQuoted(world.folder.file("OBJETS.OBR")) + " " +
                   shellQuoted(world.folder.file("DEFINES.OBR")));
        std::string loaded = dumpObjects() + "defines:";
        for (size_t i = 0; i < 16; ++i)
            loaded += " " + std::to_string(CVars[i]);
        // The first game keeps its body-archive constant (0 on a first load) over the file's value.
        std::string expected = fromPython;
        // Entry 8 of the constants is this one. The spaces around the number keep it from matching
        // inside a longer one, and the objects' words stay well below 1056, so the first hit is
        // the constant.
        if (game == VELD1)
            expected.replace(expected.find(" 1056 "), 6, " 0 ");
        EXPECT_EQ(loaded + "\n", expected) << game;
        // Four variables of two bytes each: the size is in bytes.
        EXPECT_EQ(varsSize, 8);
        EXPECT_EQ(vars[2], 300);
        EXPECT_EQ(vars[3], 32767);
    }
}

TEST(GameData, WordsPerObjectAndTheCollisionBit) {
    WorldFolder world(VELD1);
    WorldDataSpec spec = sampleGame(VELD1, 2);
    // The loader must add 0x20 to this word without losing the bit that is there, giving 0x21.
    spec.objects[1][2] = 0x0001; // without the collision bit
    writeWorldData(spec, world.path());
    captureLog([] { loadGameData(); });
    ASSERT_EQ(worldObjectCount, 2);
    EXPECT_EQ(worldObjects[1].flags, 0x21);
    EXPECT_EQ(worldObjects[1].mark, 0);            // the first game has no mark
    EXPECT_EQ(worldObjects[1].trackPosition, 225); // word 25 of the second object
    EXPECT_EQ(listBody->name, "LISTBODY");
    EXPECT_EQ(listHyb, nullptr);
    EXPECT_EQ(listMat, nullptr);

    WorldFolder later(VELD3);
    writeWorldData(sampleGame(VELD3, 1), later.path());
    captureLog([] { loadGameData(); });
    // Word 26 of the first object: 100 + 26.
    EXPECT_EQ(worldObjects[0].mark, 126);
    ASSERT_NE(listHyb, nullptr);
    EXPECT_EQ(listMat->name, "LISTMAT");
}

TEST(GameData, AShortObjectFileIsRefusedAndChangesNothing) {
    WorldFolder world(VELD2);
    writeWorldData(sampleGame(VELD2, 3), world.path());
    captureLog([] { loadGameData(); });
    ASSERT_EQ(worldObjects.size(), 3u);

    std::vector<uint8_t> bytes = world.folder.read("OBJETS.OBR");
    // The file starts with a 16-bit object count. The cuts leave no count at all, half a count,
    // and a full count whose last object lacks one byte.
    for (size_t cut : {size_t(0), size_t(1), bytes.size() - 1}) {
        world.folder.write("OBJETS.OBR", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
        // Starts as true, so the false below must come from loadGameData.
        bool loaded = true;
        const std::string log = captureLog([&] { loaded = loadGameData(); });
        EXPECT_FALSE(loaded) << cut;
        EXPECT_NE(log.find("[OBJ] OBJETS.OBR refused"), std::string::npos) << log;
        // The three objects of the first load are still there, so a refused file doesn't empty or
        // half fill the table.
        EXPECT_EQ(worldObjects.size(), 3u);
    }
    // The file has its full length again; only the count is wrong, as 0xFFFF reads as -1.
    bytes[0] = 0xFF, bytes[1] = 0xFF; // a negative count
    world.folder.write("OBJETS.OBR", bytes);
    EXPECT_FALSE(captureLog([] { loadGameData(); }).empty());
}

TEST(GameData, ReloadShrinksTheTableAndAShortDefinesLeavesZeros) {
    WorldFolder world(VELD2);
    writeWorldData(sampleGame(VELD2, 4), world.path());
    captureLog([] { loadGameData(); });
    WorldDataSpec smaller = sampleGame(VELD2, 2);
    // One constant in place of sixteen. Constant 1 held 257 - 1000 = -743 after the first load, so
    // the zero found below shows that old values don't shine through a shorter file.
    smaller.defines = {0x1234};
    writeWorldData(smaller, world.path());
    captureLog([] { loadGameData(); });
    EXPECT_EQ(worldObjects.size(), 2u);
    EXPECT_EQ(worldObjectCount, 2);
    EXPECT_EQ(CVars[0], 0x1234);
    EXPECT_EQ(CVars[1], 0);
    EXPECT_EQ(CVars.size(), 70u); // the count game detection set stays
}

// The reload reads the same constants file, whose value for this entry would undo the script's
// choice. The kept 1 also decides which archives are opened, hence the second body and animation
// lists at the end.
TEST(GameData, TheFirstGamesBodyArchiveConstantSurvivesAReload) {
    WorldFolder world(VELD1);
    writeWorldData(sampleGame(VELD1, 1), world.path());
    captureLog([] { loadGameData(); });
    CVars[size_t(findCVarIndex(kCVarBodyArchive))] = 1; // a script switched to the second bodies
    captureLog([] { loadGameData(); });
    EXPECT_EQ(CVars[size_t(findCVarIndex(kCVarBodyArchive))], 1);
    EXPECT_EQ(listBody->name, "LISTBOD2");
    EXPECT_EQ(listAnim->name, "LISTANI2");
}

// Loading empties the actor table, but a slot may own memory in specialObjectCache. That block has
// to be freed along with the slot, or it would stay allocated with no actor left that knows its
// handle.
TEST(GameData, EveryActorSlotIsFreedAndSpecialBlocksGoBack) {
    WorldFolder world(VELD2);
    writeWorldData(sampleGame(VELD2, 1), world.path());
    specialObjectCache = createHqrMemoryCache(10000);
    const int32_t handle = specialObjectCache->allocate(4000);
    ASSERT_GE(handle, 0);
    // World object -2 marks a special object, whose frame field holds the cache handle and not an
    // animation frame. The handle therefore has to fit in 16 bits.
    actors[3].worldObjectIndex = -2;
    actors[3].frame = int16_t(handle);
    // An ordinary actor beside the special one: its slot must be freed too, but it has no block to
    // give back.
    actors[7].worldObjectIndex = 0;
    captureLog([] { loadGameData(); });
    for (const Actor& a : actors)
        EXPECT_EQ(a.worldObjectIndex, -1);
    EXPECT_EQ(specialObjectCache->find(handle), nullptr);
    // All 10000 bytes are free again, so the block of 4000 was returned in full.
    EXPECT_EQ(specialObjectCache->bytesFree, 10000);
    specialObjectCache.reset();
}

// Each field set here gets a value other than its reset value, so a field that the reset forgets
// fails its check. The reset value isn't zero throughout: the indices and queued numbers go to -1,
// and inventoryEnabled goes to 1.
TEST(GameData, ResetGameStateClearsThePerGameState) {
    resetWorld(VELD2);
    gameOver = 1;
    currentInventory = 1;
    inventoryCounts[0] = 3;
    inHand[1] = 4;
    currentAction = 0x800;
    roomDarkness = 2;
    cameraTargetActor = 2;
    cameraTargetObject = 5;
    inventoryEnabled = 0;
    queuedMusic = 3;
    LM_WATER = 1;
    shakeAmplitude = 5;
    shakeOffsetX = 3.0f;
    shakeOffsetY = -2.0f;
    bookLastSample = 7;
    // Two slots apart from each other are filled, and the loop below goes through the whole table,
    // so clearing just the first slot wouldn't pass.
    messageSlots[0] = {&TabTextes[0], 40};
    messageSlots[4] = {&TabTextes[1], 3};
    resetGameState();
    EXPECT_EQ(gameOver, 0);
    EXPECT_EQ(currentInventory, 0);
    EXPECT_EQ(inventoryCounts[0], 0);
    EXPECT_EQ(inHand[1], -1);
    EXPECT_EQ(currentAction, 0);
    EXPECT_EQ(roomDarkness, 0);
    EXPECT_EQ(cameraTargetActor, -1);
    EXPECT_EQ(cameraTargetObject, -1);
    EXPECT_EQ(inventoryEnabled, 1);
    EXPECT_EQ(queuedMusic, -1);
    EXPECT_EQ(LM_WATER, 0);
    EXPECT_EQ(shakeAmplitude, 0);
    // The offsets the renderer adds to what it draws.
    EXPECT_EQ(shakeOffsetX, 0.0f);
    EXPECT_EQ(shakeOffsetY, 0.0f);
    EXPECT_EQ(bookLastSample, -1);
    for (const MessageSlot& slot : messageSlots) {
        EXPECT_EQ(slot.entry, nullptr);
        EXPECT_EQ(slot.ticks, 0);
    }
    EXPECT_EQ(queuedSample, -1);
}

// A game left with a loop that its scripts asked for pass after pass, the pass it was left in
// included: the next game starts with none of it. There the old loop's sample starts looping while
// a one-shot sample plays, and a loop asked for in one pass only keeps looping.
TEST(GameData, ResetGameStateForgetsTheLoopingSampleOfTheAbandonedGame) {
    resetWorld(VELD2);
    DataFolder folder;
    OfflineAudio audio;
    soundOn = 1;
    PakWriter samples;
    samples.addStored(rawTone(4000));         // 0: a one-shot sample
    samples.addStored(waveBytes(4000, 8000)); // 1: a loop
    folder.writePak("LISTSAMP", samples);
    // The archive has just been written, so entries remembered from an earlier one must not be
    // used for it.
    clearSampleEntryCache();
    // samplePriorities is a plain pointer to this local array, which is why it is set back to null
    // before the test returns. Sample 1 has priority 7, the value expected for the loop.
    uint8_t priorities[] = {0, 7};
    samplePriorities = priorities;
    samplePriorityCount = 2;

    captureLog([] {
        // Two full passes get the loop going. The request after them has no check behind it, so
        // the reset also meets a request that is still pending and a queued sample.
        for (int pass = 0; pass < 2; ++pass) {
            repeatSample(1);
            checkRepeatSample();
        }
        repeatSample(1);
        queuedSample = 0;
    });
    // These two make sure that a loop really runs before the reset; without one the checks after
    // it would pass for nothing.
    ASSERT_EQ(OfflineAudio::loopingSample(), 1);
    ASSERT_EQ(loopingPriority, 7);
    captureLog([] { resetGameState(); });
    EXPECT_EQ(OfflineAudio::voices(), 0);
    EXPECT_EQ(OfflineAudio::loopingSample(), -1);
    EXPECT_EQ(loopingPriority, -1);
    EXPECT_FALSE(OfflineAudio::loopAsked());
    EXPECT_EQ(repeatPasses, 0);
    EXPECT_EQ(lastSample, -1);
    EXPECT_EQ(queuedSample, -1);

    // Plays the start of the next game. A pass count or request surviving from the old game would
    // change what these two checks do, and the loop might be dropped as no longer asked for.
    const std::string log = captureLog([] {
        playSample(0);
        repeatSample(1); // the first pass
        checkRepeatSample();
        checkRepeatSample(); // the second, without the request
    });
    EXPECT_EQ(OfflineAudio::loopingVoices(), 1) << log;
    EXPECT_EQ(log.find("Looping sample no longer asked for"), std::string::npos) << log;
    samplePriorities = nullptr;
    samplePriorityCount = 0;
}

// The fifth game's chained sounds of a game left behind: a new game or a load (both reset the game
// state) starts with no list and with the outcome a new process has, finished; else the next game's
// scripts, which wait on that outcome, would wait on a list of the last game, or on none at all.
TEST(GameData, ResetGameStateEndsTheChainedSoundsOfTheAbandonedGame) {
    struct Case {
        const char* what;
        std::vector<int32_t> loop;
    } cases[] = {
        {"an unfinished list, then a loop", {0, 1}},
        {"an unfinished list, then an empty loop that leaves nothing to finish it", {}},
    };
    for (const Case& c : cases) {
        resetWorld(ORVANE);
        DataFolder folder;
        OfflineAudio audio;
        PakWriter samples;
        samples.addStored(waveBytes(4000, 8000));
        samples.addStored(waveBytes(4000, 8000));
        folder.writePak("SAMPLES", samples);
        clearSampleEntryCache();
        captureLog([&] {
            // The first call queues a list that plays once and the second a loop after it. The
            // second case passes an empty loop.
            playSequenceSamples({0, 1}, false); // DEF_SEQUENCE_SAMPLE
            playSequenceSamples(c.loop, true);  // REP_SEQUENCE_SAMPLE
        });
        // The outcome must be unfinished here, so that the finished state below can be credited to
        // the reset.
        ASSERT_FALSE(areSequenceSamplesFinished()) << c.what;
        captureLog([] { resetGameState(); });
        EXPECT_TRUE(areSequenceSamplesFinished()) << c.what;
        EXPECT_FALSE(OfflineAudio::chainedActive()) << c.what;
        EXPECT_FALSE(OfflineAudio::chainedSoundPlaying()) << c.what;
        EXPECT_TRUE(OfflineAudio::chainedList().empty()) << c.what;
    }
}

TEST(GameData, ResetGameStateForgetsTheTicksOfTheAbandonedGame) {
    resetWorld(VELD3);
    // Ticks of a game played far into its clock, then a save whose clock is earlier.
    halfTurnActor = 0;
    // Times are compared as gameTimer minus a stored tick. With the clock at 100, a leftover 50000
    // gives -49900, which is below any waiting time and would stay so until the clock passed
    // 50000.
    halfTurnStartTick = 50000;
    lastForwardTick = 50000;
    for (int32_t& tick : trackMacroTicks)
        tick = 50000;
    recentlyFoundObjects[2] = 50000;
    resetGameState();
    // The earlier clock of the loaded save. It is set after the reset, so the ticks left by the
    // reset must work for a clock that starts low.
    gameTimer = 100;
    EXPECT_EQ(halfTurnActor, -1);    // no half turn runs
    EXPECT_TRUE(recentlyFoundObjects.empty()); // no offer is held back
    EXPECT_GE(gameTimer - lastForwardTick, 10); // forward is not taken as pressed again
    // No TRACK macro waits for its rate.
    EXPECT_EQ(std::count_if(std::begin(trackMacroTicks), std::end(trackMacroTicks), [](int32_t tick) { return gameTimer - tick < 5; }), 0);
    // The clock is a global, so it goes back to 0 for the tests that follow.
    gameTimer = 0;
}

// A damaged object file makes loadGameData return false, but a missing one ends the process with
// code 1, so this needs a death test. The threadsafe style runs the test program anew for the
// child instead of going on from a fork, which matters if other threads exist.
TEST(GameData, AMissingObjectFileEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The folder is created inside the statement, so it belongs to the child, and no data is
    // written to it. The empty pattern accepts whatever the child prints to its error output.
    EXPECT_EXIT(
        {
            WorldFolder world(VELD1);
            loadGameData();
        },
        testing::ExitedWithCode(1), "");
}
