// The game loop on a small world of the first game: a game started at a floor and room plays its
// script pass after pass until the script ends it; a room change through a link zone, the camera
// choice and the pause menu, with the frames handed over by a main side that plays the player.
// This program puts a recording pause menu in place of the front end's.
#include "worldFixture.h"

#include "support/lifeAssembler.h"
#include "support/mainSide.h"
#include "support/sampleBytes.h"
#include "support/soundProbe.h"
#include "world/animationActions.h"
#include "world/life/lifeOpcodes.h"

#include <algorithm>
#include <optional>

namespace {

constexpr uint64_t kTickFrame = 16666667; // one tick a frame

// The pause menu of this program: it records what it saw and takes 1234 ms of the test's clock.
uint64_t testMilliseconds = 0;
uint64_t testClock() { return testMilliseconds; }
struct PauseMenuCall {
    bool sceneActive, menuScreenOpen;
};
std::vector<PauseMenuCall> pauseMenuCalls;
bool pauseMenuQuits = false; // the player chooses Quit in it, which ends the game
bool pauseMenuLoads = false; // the player loads a saved game in it

} // namespace

PauseMenuEnd runPauseMenu() {
    pauseMenuCalls.push_back({gameSceneActive(), menuScreenOpen});
    testMilliseconds += 1234;
    needCameraRefresh = 2;
    if (pauseMenuQuits)
        gameOver = 1;
    return pauseMenuQuits ? PauseMenuEnd::quit : pauseMenuLoads ? PauseMenuEnd::loaded : PauseMenuEnd::resumed;
}

namespace {

// Floor 0: room 0 seen by floor cameras 0 (its zone x 0..100) and 1 (x 100..200), with a link to
// room 1 at x 2000..3000; room 1 seen by camera 2. One object, the player's, with script 0.
struct LoopWorld {
    WorldFolder world;
    Options savedOptions = options;
    uint64_t (*savedClock)() = millisecondClock;

    explicit LoopWorld(const LifeAssembler& script, const std::function<void(WorldDataSpec&)>& change = {})
        : LoopWorld(VELD1, script, change) {}
    // The same world in another game's files (the camera pictures carry their palette there).
    LoopWorld(int game, const LifeAssembler& script, const std::function<void(WorldDataSpec&)>& change = {})
        : world(game) {
        options.enableNativeLifeScripts = false;
        options.logLifeScripts = false;
        millisecondClock = testClock;
        testMilliseconds = 0;
        pauseMenuCalls.clear();
        pauseMenuQuits = pauseMenuLoads = false;
        key = JoyD = Click = 0;
        showMouseCursor(true); // as a new game finds it, whatever an earlier loop left

        WorldDataSpec spec;
        spec.game = game;
        spec.hasObjects = spec.hasVars = spec.hasDefines = true;
        std::vector<int16_t> player = objectWords(game, 0, 0, 500, 0, 0);
        player[2] = 0x40; // crosses scene zones
        player[16] = 1;   // lives in its room
        player[17] = 0;   // script 0
        spec.objects = {player};
        spec.vars = std::vector<int16_t>(8, 0);
        spec.defines = std::vector<int16_t>(64, 0);
        FixtureFloor floor;
        floor.etage = game != ORVANE; // the fifth game's rooms are entries of SAL00.PAK
        FixtureRoom first, second;
        first.cameras = {0, 1};
        first.zones = {{2000, 3000, -100, 100, -1000, 1000, 1, int(kZoneRoomLink)}};
        second.world = {300, 0, 0};
        second.cameras = {2};
        floor.rooms = {first, second};
        const auto cameraOf = [](int room, int16_t fromX, int16_t toX) {
            FixtureCamera camera;
            camera.values = {0, 0, 0, 0, 0, 0, 1000, 300, 300};
            FixtureView view;
            view.room = int16_t(room);
            if (fromX != toX)
                view.polygons = {{{fromX, -1000}, {toX, -1000}, {toX, 1000}, {fromX, 1000}}};
            camera.views = {view};
            return camera;
        };
        floor.cameras = {cameraOf(0, 0, 100), cameraOf(0, 100, 200), cameraOf(1, 0, 0)};
        spec.floors = {floor};
        if (change)
            change(spec);
        writeWorldData(spec, world.path());

        PakWriter pictures;
        const size_t pictureBytes = size_t(screenBytes) + (game == VELD1 ? 0 : 768);
        for (size_t camera = 0; camera < spec.floors[0].cameras.size(); ++camera)
            pictures.addStored(std::vector<uint8_t>(pictureBytes, uint8_t(camera + 1)));
        world.folder.writePak("CAMERA00", pictures);
        EXPECT_TRUE(writeLifeArchive(world.folder.file("LISTLIFE.PAK"), {script.bytes()}));
        restartFrameHandOver();
    }
    ~LoopWorld() {
        options = savedOptions;
        millisecondClock = savedClock;
        key = JoyD = Click = 0;
        gameOver = 0;
        pauseMenuQuits = pauseMenuLoads = false;
        quitRequested.store(false);
        listLife.reset();
        listTrak.reset();
    }

    // Runs work on the game side of a hand-over whose main side plays `inputs`, one a frame.
    std::string play(const std::vector<std::function<void()>>& inputs, const std::function<void()>& work) {
        PlayerSide side(kTickFrame, inputs);
        const std::string log = captureLog([&] {
            beginGameFrame();
            work();
        });
        framesStarted = side.framesStarted();
        askedToQuit = side.askedToQuit();
        side.finish();
        return log;
    }
    int framesStarted = 0;
    bool askedToQuit = false;
};

// The first pass of a new game ends with a full redraw that fades in: 256 palette levels, 16 a
// tick, one tick a frame. Frame k of `inputs` (k >= 1) then reaches pass k of the loop.
constexpr int kFirstFadeFrames = 256 / 16;
std::vector<std::function<void()>> pastTheFirstFade(std::vector<std::function<void()>> inputs) {
    inputs.insert(inputs.begin() + 1, size_t(kFirstFadeFrames), [] {});
    return inputs;
}

// A demonstration's loop on what an earlier test left: no game ended, no menu choice, no camera
// refresh or fade-in pending, no key down, a fresh frame hand-over.
void startDemonstrationCase(bool menuQuits = false, bool menuLoads = false) {
    restartFrameHandOver();
    pauseMenuCalls.clear();
    pauseMenuQuits = menuQuits;
    pauseMenuLoads = menuLoads;
    gameOver = 0;
    needCameraRefresh = 0;
    redrawMode = 0;
    key = JoyD = Click = 0;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(MainLoop, AGameStartedAtAFloorAndRoomPlaysUntilItsScriptEndsIt) {
    LifeAssembler script(VELD1);
    script.op(LM_INC).word(0);                                                     // vars[0]++
    script.op(LM_IF_EGAL).var(0).lit(300).jump("on").op(LM_GAME_OVER).label("on"); // == 300: GAME_OVER
    script.end();
    LoopWorld loop(script);
    const std::vector<std::function<void()>> idle(600, [] {});
    const std::string log = loop.play(idle, [] { startGameAt(0, 0, 1); });

    EXPECT_FALSE(loop.askedToQuit) << log;
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(vars[0], 300);
    EXPECT_EQ(gameOver, 1);
    // The first frame, the first full redraw's fade-in, one a pass, and the two seconds of frames that GAME_OVER waits.
    EXPECT_EQ(loop.framesStarted, 1 + kFirstFadeFrames + 300 + 120);
    EXPECT_FALSE(gameSceneActive());
    EXPECT_EQ(LM_WATER, 0);
    EXPECT_EQ(shakeAmplitude, 0);
    EXPECT_EQ(currentRoom, 0);
    EXPECT_EQ(currentCamera, 0);
    EXPECT_NE(log.find("[MLOOP] Camera 0 of room 0 (floor camera 0)\n"), std::string::npos) << log;
    EXPECT_TRUE(pauseMenuCalls.empty());
}

TEST(MainLoop, TheCameraFollowsThePlayerThroughALinkAndThePauseMenuOpensOnEscape) {
    LifeAssembler script(VELD1);
    script.end();
    LoopWorld loop(script);
    int playerSlot = -1;
    captureLog([&] {
        ASSERT_TRUE(enterGameAt(0, 0));
        cameraTargetObject = 0;
        updateActorsInRoom(); // follows the player
    });
    playerSlot = cameraTargetActor;
    ASSERT_GE(playerSlot, 0);
    Actor& player = actors[playerSlot];
    player.zv = ZV{0, 1000, -100, 0, -100, 100}; // centre x 50 (in tens): camera 0's zone
    ASSERT_EQ(currentCamera, 0);

    std::vector<std::function<void()>> inputs(16, [] {});
    inputs[3] = [&] { player.zv = ZV{1000, 2000, -100, 0, -100, 100}; }; // centre x 150: camera 1's zone
    inputs[6] = [&] { player.roomX = 2500; };                            // into the link to room 1
    inputs[9] = [] { changeRoomRequested = 1, newRoom = 7; };            // a room the floor lacks
    inputs[12] = [] { key = 27; };
    inputs[13] = [] { key = 0; };
    const std::string log = loop.play(pastTheFirstFade(inputs), [] { mainLoop(1); });

    EXPECT_TRUE(loop.askedToQuit) << "the loop ends when the program quits";
    const size_t toCamera1 = log.find("[MLOOP] Camera 1 of room 0 (floor camera 1)\n");
    const size_t toRoom1 = log.find("[MLOOP] Camera 0 of room 1 (floor camera 2)\n");
    ASSERT_NE(toCamera1, std::string::npos) << log;
    ASSERT_NE(toRoom1, std::string::npos) << log;
    EXPECT_LT(toCamera1, toRoom1);
    // The third set-up is the redraw that the pause menu asks for.
    EXPECT_EQ(count(log, "[MLOOP] Camera "), 3) << log;
    EXPECT_EQ(count(log, "[MLOOP] Camera 0 of room 1 (floor camera 2)\n"), 2) << log;
    EXPECT_EQ(count(log, "ChangeSalle: roomNumber 7 out of range (size 2)\n"), 1) << log;
    EXPECT_NE(log.find("[MLOOP] Pause menu opened\n"
                       "[MLOOP] Pause menu closed after 1234 ms\n"
                       "[MLOOP] Back to the game after the pause menu\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(count(log, "[MLOOP] Pause menu opened"), 1);

    EXPECT_EQ(currentRoom, 1);
    EXPECT_EQ(player.room, 1);
    EXPECT_EQ(player.roomX, 2500 - 10 * 300);
    EXPECT_EQ(currentCamera, 0);
    EXPECT_EQ(changeRoomRequested, 0);
    ASSERT_EQ(pauseMenuCalls.size(), 1u);
    EXPECT_TRUE(pauseMenuCalls[0].sceneActive);
    EXPECT_TRUE(pauseMenuCalls[0].menuScreenOpen) << "the menu covers the game";
    EXPECT_FALSE(menuScreenOpen);
    EXPECT_FALSE(gameSceneActive());
}

// Quit chosen in the pause menu ends the game: the log says so, not that the game goes on.
TEST(MainLoop, QuitInThePauseMenuEndsTheGameAndTheLogSaysSo) {
    LifeAssembler script(VELD1);
    script.end();
    LoopWorld loop(script);
    pauseMenuQuits = true;
    std::vector<std::function<void()>> inputs(60, [] {});
    inputs[3] = [] { key = 27; };
    inputs[4] = [] { key = 0; };
    const std::string log = loop.play(pastTheFirstFade(inputs), [] { startGameAt(0, 0, 1); });

    EXPECT_FALSE(loop.askedToQuit) << "the loop ends by itself: " << log;
    EXPECT_EQ(gameOver, 1);
    ASSERT_EQ(pauseMenuCalls.size(), 1u);
    EXPECT_NE(log.find("[MLOOP] Pause menu closed after 1234 ms\n"
                       "[MLOOP] The pause menu ended the game\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Back to the game"), std::string::npos) << log;
}

// Room 0 of floor 0 seen by floor cameras 0 (x 0..100) and 3 (x 100..200); object 1 is the
// horse (body 2, message 5) living in room 0, object 2 a chair (body 1) living in room 1. Floor 1
// is a copy of floor 0.
void addRockingHorse(WorldDataSpec& spec) {
    FixtureFloor& floor = spec.floors[0];
    floor.rooms[0].cameras = {0, 3};
    floor.cameras.resize(4, floor.cameras[2]);
    floor.cameras[3] = floor.cameras[1];
    std::vector<int16_t> horse = objectWords(VELD1, 0, 0, 100, 0, 100);
    horse[1] = 2;  // body
    horse[5] = 5;  // its name: message 5
    horse[16] = 1; // lives in its room
    horse[17] = 0;
    std::vector<int16_t> chair = objectWords(VELD1, 0, 1, 100, 0, 100);
    chair[1] = 1;
    chair[5] = 6;
    chair[17] = 0;
    spec.objects.push_back(horse);
    spec.objects.push_back(chair);
    spec.floors.push_back(floor);
}

void writeHorseTextsAndBodies(LoopWorld& loop) {
    PakWriter language;
    const std::string texts = "@5:Rocking Horse\r\n@6:Chair\r\n";
    language.addStored(std::vector<uint8_t>(texts.begin(), texts.end()));
    loop.world.folder.writePak("ENGLISH", language);
    PakWriter bodies;
    for (int i = 0; i < 3; ++i)
        bodies.addStored(bodyEntry({-100, 100, -500, 0, -100, 100}));
    loop.world.folder.writePak("LISTBODY", bodies);
    PakWriter pictures;
    for (int camera = 0; camera < 4; ++camera)
        pictures.addStored(std::vector<uint8_t>(screenBytes, uint8_t(camera + 1)));
    loop.world.folder.writePak("CAMERA01", pictures);
    gameLanguage.clear();
}

// The body an object has now: its actor's while it has one, else the one it keeps.
int bodyOfObject(int object) {
    const WorldObject& o = worldObjects[size_t(object)];
    return o.actorIndex >= 0 ? actors[o.actorIndex].body : o.body;
}

TEST(MainLoop, TheRockingHorseIsHiddenInTheFirstFloorsCameraThreeOnly) {
    LifeAssembler script(VELD1);
    script.end();
    LoopWorld loop(script, addRockingHorse);
    writeHorseTextsAndBodies(loop);
    captureLog([] {
        loadTextTable(nullptr);
        ASSERT_TRUE(enterGameAt(0, 0));
        cameraTargetObject = 0;
        updateActorsInRoom();
    });
    ASSERT_EQ(cameraTargetActor, 0);
    ASSERT_EQ(worldObjects[1].actorIndex, 1);
    // A special object (no world object) with a body in a slot before the horse's: it is passed over.
    actors[5] = actors[1];
    worldObjects[1].actorIndex = 5;
    actors[1] = Actor{};
    actors[1].worldObjectIndex = -2;
    actors[1].body = 1;
    actors[1].life = -1;
    Actor& player = actors[0];
    player.zv = ZV{0, 1000, -100, 0, -100, 100};

    std::vector<int> horseBodies, specialBodies;
    const auto look = [&] {
        horseBodies.push_back(actors[5].body);
        specialBodies.push_back(actors[1].body);
    };
    std::vector<std::function<void()>> inputs(12, [] {});
    inputs[2] = look;                                                    // camera 0
    inputs[3] = [&] { player.zv = ZV{1000, 2000, -100, 0, -100, 100}; }; // to camera 3
    inputs[5] = look;
    inputs[6] = [&] { player.zv = ZV{0, 1000, -100, 0, -100, 100}; }; // back to camera 0
    inputs[8] = look;
    const std::string log = loop.play(pastTheFirstFade(inputs), [] { mainLoop(1); });
    gameLanguage.clear();

    EXPECT_NE(log.find("[MLOOP] Camera 1 of room 0 (floor camera 3)\n"), std::string::npos) << log;
    EXPECT_EQ(horseBodies, (std::vector<int>{2, -1, 2}));
    EXPECT_EQ(specialBodies, (std::vector<int>{1, 1, 1}));
}

// The horse is hidden in camera 3, then the view changes by a room change that frees its actor slot
// for the chair, by a floor change, or the game is saved there and loaded into a new game: the
// horse has its body in the new view and the chair keeps its own.
TEST(MainLoop, TheHiddenRockingHorseGetsItsBodyBackAfterARoomOrFloorChangeOrALoad) {
    LifeAssembler script(VELD1);
    script.end();
    LoopWorld loop(script, addRockingHorse);
    writeHorseTextsAndBodies(loop);
    ScratchFolder saves;
    const std::string previousSaves = savesFolder;
    savesFolder = saves.path().string() + "/";
    constexpr int kHorse = 1, kChair = 2;
    // A new game in camera 3 of room 0, then `away` in frame 4; the loop runs on to frame 8.
    const auto playAway = [&](const std::function<void()>& away) {
        quitRequested.store(false);
        restartFrameHandOver();
        captureLog([] {
            loadTextTable(nullptr);
            ASSERT_TRUE(enterGameAt(0, 0));
            cameraTargetObject = 0;
            updateActorsInRoom();
        });
        Actor& player = actors[cameraTargetActor];
        int hiddenBody = 0;
        std::vector<std::function<void()>> inputs(8, [] {});
        inputs[1] = [&] { player.zv = ZV{1000, 2000, -100, 0, -100, 100}; }; // to camera 3
        inputs[3] = [&] { hiddenBody = bodyOfObject(kHorse); };
        inputs[4] = away;
        const std::string log = loop.play(pastTheFirstFade(inputs), [] { mainLoop(1); });
        EXPECT_EQ(hiddenBody, -1) << log;
        return log;
    };

    {
        SCOPED_TRACE("a room change");
        const std::string log = playAway([] { actors[cameraTargetActor].roomX = 2500; }); // into the link to room 1
        EXPECT_NE(log.find("[MLOOP] Camera 0 of room 1 (floor camera 2)\n"), std::string::npos) << log;
        EXPECT_EQ(worldObjects[kHorse].actorIndex, -1);
        EXPECT_EQ(bodyOfObject(kHorse), 2);
        ASSERT_GE(worldObjects[kChair].actorIndex, 0);
        EXPECT_EQ(bodyOfObject(kChair), 1);
    }
    {
        SCOPED_TRACE("a floor change");
        const std::string log = playAway([] { newFloor = 1, newRoom = 0, changeFloorRequested = 1; });
        EXPECT_EQ(currentFloor, 1) << log;
        EXPECT_EQ(worldObjects[kHorse].actorIndex, -1);
        EXPECT_EQ(bodyOfObject(kHorse), 2);
    }
    {
        SCOPED_TRACE("a save in camera 3 loaded into a new game");
        playAway([] {});
        EXPECT_EQ(bodyOfObject(kHorse), -1) << "still hidden";
        captureLog([] { ASSERT_TRUE(saveGame(0)); });
        EXPECT_EQ(bodyOfObject(kHorse), 2) << "the save holds its body";
        captureLog([] {
            ASSERT_TRUE(enterGameAt(0, 0));
            ASSERT_TRUE(loadGame(0));
        });
        EXPECT_EQ(bodyOfObject(kHorse), 2);
    }
    savesFolder = previousSaves;
    gameLanguage.clear();
}

TEST(MainLoop, TheMouseCursorHidesAfterTwoStillSecondsAndShowsOnAMove) {
    LifeAssembler script(VELD1);
    script.end();
    LoopWorld loop(script);
    captureLog([] { ASSERT_TRUE(enterGameAt(0, 0)); });
    redrawMode = 1; // no fade-in: pass k runs at frame k
    std::vector<bool> shown;
    std::vector<std::function<void()>> inputs(10);
    for (size_t k = 0; k < inputs.size(); ++k)
        inputs[k] = [&, k] {
            shown.push_back(isMouseCursorShown()); // as the passes before frame k left it
            testMilliseconds = 500 * k;
            windowView.mouseX = k < 7 ? 77 : 78; // still, then a move before frame 7
        };
    loop.play(inputs, [] { mainLoop(1); });
    // Pass k runs at 500 k ms; the mouse was last seen moving in pass 1.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, true, false, false, true, true}));
    showMouseCursor(true);
}

int optionsFramesLeft = 0;
bool optionsWindowOpen() { return optionsFramesLeft-- > 0; }

TEST(MainLoop, TheOptionsWindowRunsItsFramesOverTheFrozenGame) {
    LifeAssembler script(VELD1);
    script.end();
    LoopWorld loop(script);
    optionsLoopHook = optionsWindowOpen;
    optionsFramesLeft = 3;
    menuScreenOpen = false;
    setGameClock(500);
    bool coveredDuring = false;
    std::vector<std::function<void()>> inputs(8, [] {});
    inputs[2] = [&] { coveredDuring = menuScreenOpen; };
    const std::string log = loop.play(inputs, [] { openOptionsWindow(); });
    optionsLoopHook = nullptr;

    EXPECT_EQ(log, "[MLOOP] Options window opened (F1)\n[MLOOP] Options window closed\n");
    EXPECT_EQ(loop.framesStarted, 1 + 3);
    EXPECT_FALSE(loop.askedToQuit);
    EXPECT_TRUE(coveredDuring);
    EXPECT_FALSE(menuScreenOpen);
    EXPECT_EQ(getGameClock(), 500) << "the frames of the window do not count";
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
}

// In the second and the spin-off game a link zone changes the room at once, in the camera target's
// own step, and the object waiting in the new room (the chair, in room 1 under the player's fist)
// becomes active there. The player is at its hit frame: the hit lands in that same pass.
TEST(MainLoop, ThePlayersHitLandsInThePassInWhichALinkChangesTheRoom) {
    for (const int game : {PIMB, VELD2}) {
        SCOPED_TRACE(testing::Message() << "game " << game);
        LifeAssembler script(game);
        script.end();
        LoopWorld loop(game, script, [game](WorldDataSpec& spec) {
            std::vector<int16_t> chair = objectWords(game, 0, 1, -500, 0, 0);
            chair[16] = game == PIMB ? 1 : 2; // active while its room is the current one
            chair[17] = 0;
            spec.objects.push_back(chair);
        });
        captureLog([] {
            ASSERT_TRUE(enterGameAt(0, 0));
            cameraTargetObject = 0;
            updateActorsInRoom();
        });
        ASSERT_EQ(cameraTargetActor, 0);
        ASSERT_EQ(worldObjects[1].actorIndex, -1) << "the chair waits in room 1";
        Actor& player = actors[0];

        int playerHit = -2, chairHitBy = -2, chairSlot = -2;
        std::vector<std::function<void()>> inputs(5, [] {});
        inputs[2] = [&] {
            player.roomX = 2500; // into the link to room 1, 500 units short of the chair
            player.anim = player.actionAnim = 3;
            player.animActionType = kActionHitting;
            player.actionX = player.actionY = player.actionZ = 0;
            player.hitBoxSize = 200;
        };
        inputs[3] = [&] { // as pass 2 left them
            chairSlot = worldObjects[1].actorIndex;
            playerHit = player.hit;
            chairHitBy = chairSlot >= 0 ? actors[chairSlot].hitBy : -2;
        };
        const std::string log = loop.play(pastTheFirstFade(inputs), [] { mainLoop(1); });

        EXPECT_NE(log.find("[MLOOP] Camera 0 of room 1 (floor camera 2)\n"), std::string::npos) << log;
        EXPECT_EQ(currentRoom, 1);
        EXPECT_EQ(chairSlot, 1);
        EXPECT_EQ(playerHit, 1) << "the player hit the chair";
        EXPECT_EQ(chairHitBy, 0);
    }
}

// FADE_MUSIC(-1) while a music plays: once the fade has run its 180 ticks the music is asked for
// with -1, which stops the first game's CD track and the fifth game's song; until then they play.
TEST(MainLoop, AFadeToSilenceStopsTheCdTrackAndTheFifthGamesSong) {
    for (const int game : {VELD1, ORVANE}) {
        SCOPED_TRACE(testing::Message() << "game " << game);
        LifeAssembler script(game);
        script.op(LM_INC).word(0);
        script.op(LM_IF_EGAL).var(0).lit(1).jump("on").op(LM_FADE_MUSIC);
        if (game == ORVANE)
            script.word(0).word(-1).word(0); // the fifth game's words around the music
        else
            script.word(-1);
        script.label("on").end();
        LoopWorld loop(game, script);
        OfflineAudio audio;
        // The first game's music 3 is CD track 3, played from its file; the fifth game's songs go
        // to a recording MIDI player.
        loop.world.folder.write("02.wav", waveBytes(4000));
        std::optional<RecordingMusicPlayers> recording;
        if (game == ORVANE)
            recording.emplace();
        captureLog([] {
            ASSERT_TRUE(enterGameAt(0, 0));
            playMusic(3);
        });
        RecordingMusicPlayers::calls.clear();
        const auto musicPlays = [game] {
            if (game != ORVANE)
                return isCdMusicPlaying();
            const std::vector<std::string>& calls = RecordingMusicPlayers::calls;
            return std::find(calls.begin(), calls.end(), "midi stop") == calls.end();
        };
        ASSERT_TRUE(musicPlays());

        bool playsDuringTheFade = false;
        std::vector<std::function<void()>> inputs(200, [] {});
        inputs[100] = [&] { playsDuringTheFade = musicPlays() && currentMusic == -2; };
        const std::string log = loop.play(pastTheFirstFade(inputs), [] { mainLoop(1); });

        EXPECT_TRUE(playsDuringTheFade) << log;
        EXPECT_EQ(count(log, "[MUSIC] Music -1 requested\n"), 1) << log;
        EXPECT_FALSE(musicPlays());
        EXPECT_EQ(currentMusic, -1);
    }
}

TEST(MainLoop, ADemonstrationEndsOnAKeyAndEscapeEndsItInTheSecondAndThirdGamesOnly) {
    struct Case {
        int game;
        uint8_t pressed, click;
        int framesStarted; // 0: the demonstration goes on until the program quits
        size_t pauseMenus;
    };
    const Case cases[] = {
        {0, 28, 0, 4, 0}, {0, 23, 0, 4, 0}, {0, 0, 1, 4, 0},
        {1, 28, 0, 4, 0}, {3, 0, 1, 4, 0},  {2, 27, 0, 6, 0}, // waits for the key to be let go
        {3, 27, 0, 6, 0}, {0, 27, 0, 0, 1}, {1, 27, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " key " << int(c.pressed) << " click " << int(c.click));
        WorldFolder world(c.game);
        startDemonstrationCase();
        std::vector<std::function<void()>> inputs(8, [] {});
        inputs[3] = [&] { key = c.pressed, Click = c.click; };
        inputs[5] = [] { key = 0, Click = 0; };
        PlayerSide side(kTickFrame, inputs);
        captureLog([] {
            beginGameFrame();
            mainLoop(0);
        });
        const int frames = side.framesStarted();
        const bool quit = side.askedToQuit();
        side.finish();
        EXPECT_EQ(quit, c.framesStarted == 0);
        if (c.framesStarted) {
            EXPECT_EQ(frames, c.framesStarted);
        }
        EXPECT_EQ(pauseMenuCalls.size(), c.pauseMenus);
        EXPECT_FALSE(gameSceneActive());
        key = Click = 0;
    }
}

// The pause menu of a demonstration (the first game's opening): a game loaded there is played, so
// the action button no longer ends the loop; its quit ends the loop; either way the loop tells the
// start routine that the player left through the menu.
TEST(MainLoop, AGameLoadedInADemonstrationsPauseMenuIsPlayedAndTheLoopSaysThePlayerLeft) {
    struct Case {
        const char* name;
        bool quits, loads;
        bool endsByItself, result;
    };
    const Case cases[] = {
        {"resumed: the action button ends the demonstration", false, false, true, true},
        {"quit: the demonstration ends", true, false, true, false},
        {"loaded: the action button acts in the game played", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldFolder world(VELD1);
        startDemonstrationCase(c.quits, c.loads);
        std::vector<std::function<void()>> inputs(12, [] {});
        inputs[2] = [] { key = 27; };
        inputs[3] = [] { key = 0; };
        inputs[7] = [] { Click = 1; };
        inputs[8] = [] { Click = 0; };
        PlayerSide side(kTickFrame, inputs);
        bool result = !c.result;
        const std::string log = captureLog([&] {
            beginGameFrame();
            result = mainLoop(0);
        });
        const bool quit = side.askedToQuit();
        side.finish();
        EXPECT_EQ(!quit, c.endsByItself) << log;
        EXPECT_EQ(result, c.result) << log;
        EXPECT_EQ(pauseMenuCalls.size(), 1u);
        EXPECT_EQ(count(log, "[MLOOP] The loaded game is played\n"), c.loads ? 1 : 0) << log;
        key = Click = 0;
        gameOver = 0;
        pauseMenuQuits = pauseMenuLoads = false;
    }
}

} // namespace
