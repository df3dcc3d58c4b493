// The demo data set played in-process as a player would: the first game's start routine from the
// title, a new game with the left hero, the opening skipped, then play: the hero turns, runs and
// walks through the door into the second room, takes the lantern it walks into and opens the
// inventory, until the program is asked to quit. The player's keys are set frame by frame on the
// main side of the frame hand-over, from what the game shows; the frames are drawn on offscreen
// OpenGL and two of them are compared with pictures kept beside the test.
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "game/game.h"
#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include "../render/goldenPicture.h"
#include "support/dataFolder.h"
#include "support/logCapture.h"
#include "support/mainSide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t kForward = 0x01, kLeft = 0x04, kRight = 0x08, kRun = 0x40;
constexpr uint8_t kEnter = 28, kEsc = 27, kInventoryKey = 23;
constexpr int kMenuTicks = 15, kPlayTicks = 5; // ticks a frame in the menus and in play

// What the player sees and does, phase by phase; each step returns the frame's ticks (0: quit).
struct Script {
    enum Phase {
        title,
        menu,
        heroChoice,
        heroText,
        opening,
        play,
        turnLeft,
        turnRight,
        run,
        walk,
        secondRoom,
        found,
        inventory,
        done
    };
    Phase phase = title;
    int inPhase = 0;    // frames spent in the phase
    int waited = 0;     // frames spent waiting for phases to begin
    int captureAt = -1; // set for the frame whose picture is kept: 0 or 1
    // What was seen.
    bool sawRunAnimation = false, sawWalkAnimation = false, sawTurnAnimation = false;
    int betaAfterTurns = -1, heroRoomAtDoor = -1;
    bool lanternHeldSeen = false;
    std::string timedOut;

    int16_t heroSlot() const { return worldObjects.empty() ? int16_t(-1) : worldObjects[0].actorIndex; }
    const Actor* hero() const { return heroSlot() >= 0 ? &actors[heroSlot()] : nullptr; }
    void next(Phase p) { phase = p, inPhase = 0; }
    // Key k held for two frames from frame `at` of the phase, released for two more; true after.
    bool pressAt(int at, uint8_t k) {
        key = inPhase >= at && inPhase < at + 2 ? k : 0;
        return inPhase >= at + 4;
    }
    // A phase that waits for the game to show something: it begins (its frame 1) once it does, and
    // the frames before are not counted, up to a limit.
    void waitFor(const char* what) {
        inPhase = 0;
        if (++waited > 400) {
            timedOut = what;
            next(done);
        }
    }
    bool giveUp(int limit, const char* what) {
        if (inPhase < limit)
            return false;
        timedOut = what;
        next(done);
        return true;
    }

    int step() {
        ++inPhase;
        captureAt = -1;
        JoyD = Click = 0;
        switch (phase) {
        case title: // the fade-in, a moment, then Enter
            if (pressAt(12, kEnter))
                next(menu);
            return kMenuTicks;
        case menu: // "New game" is the first entry
            if (pressAt(24, kEnter))
                next(heroChoice);
            return kMenuTicks;
        case heroChoice: // the left hero is chosen first
            if (pressAt(24, kEnter))
                next(heroText);
            return kMenuTicks;
        case heroText: // its description; Enter takes that hero
            if (pressAt(24, kEnter))
                next(opening);
            return kMenuTicks;
        case opening: // the opening runs by itself: Enter skips it
            if (inPhase == 1 && (currentFloor != 7 || !gameSceneActive())) {
                key = 0;
                waitFor("the opening");
                return kPlayTicks;
            }
            key = inPhase == 12 ? kEnter : 0; // one frame: a longer press would reach the game and open the inventory
            if (inPhase == 14)
                next(play);
            return kPlayTicks;
        case play: // the game's first room fades in; its picture is kept
            key = 0;
            if (inPhase == 1 && (currentFloor != 0 || !gameSceneActive() || !hero())) {
                waitFor("the first room");
                return kPlayTicks;
            }
            if (inPhase == 20)
                captureAt = 0;
            if (inPhase == 21)
                next(turnLeft);
            return kPlayTicks;
        case turnLeft: // a quarter turn each way
        case turnRight:
            JoyD = phase == turnLeft ? kLeft : kRight;
            sawTurnAnimation |= hero()->anim == (phase == turnLeft ? 6 : 5);
            if (inPhase == 4) {
                JoyD = 0;
                if (phase == turnLeft) {
                    next(turnRight);
                } else {
                    betaAfterTurns = hero()->beta;
                    next(run);
                }
            }
            return kPlayTicks;
        case run: // a few running steps toward the door, and a stop
            JoyD = inPhase <= 8 ? kForward | kRun : 0;
            sawRunAnimation |= hero()->anim == 2;
            if (inPhase == 12)
                next(walk);
            return kPlayTicks;
        case walk: // then walking, through the door
            JoyD = kForward;
            sawWalkAnimation |= hero()->anim == 1;
            if (currentRoom == 1) {
                heroRoomAtDoor = hero()->room;
                next(secondRoom);
            }
            giveUp(300, "the door");
            return kPlayTicks;
        case secondRoom: // on into the lantern, until its screen stops the game's clock
            JoyD = kForward;
            if (getGameClockFreezeDepth() > 0 && inPhase > 2)
                next(found);
            giveUp(300, "the lantern");
            return kPlayTicks;
        case found: // let go, look, and take it
            if (inPhase == 8)
                captureAt = 1;
            if (pressAt(10, kEnter))
                next(inventory);
            return kPlayTicks;
        case inventory: // open the inventory, look at it, leave it
            if (inPhase == 8)
                key = kInventoryKey;
            else if (inPhase == 9)
                key = kInventoryKey;
            else if (inPhase == 20) {
                lanternHeldSeen = (worldObjects[1].foundFlag & 0x8000) != 0;
                key = kEsc;
            } else if (inPhase == 21)
                key = kEsc;
            else
                key = 0;
            if (inPhase == 30)
                next(done);
            return kPlayTicks;
        case done: key = 0; return 0;
        }
        return 0;
    }
};

// The frame's end as the program has it (batches, then the text layer), and the picture of the
// frame that the script marks, read back once the frame is drawn.
GameViewTarget* target = nullptr;
Script* script = nullptr;
std::vector<uint8_t> pictures[2];
uint32_t pictureReady[2] = {0, 0};

void closeTestFrame() {
    flushPrimitiveBatches();
    drawTextsView();
    if (script && script->captureAt >= 0) {
        std::vector<uint8_t>& picture = pictures[script->captureAt];
        picture.assign(320 * 200 * 4, 0);
        pictureReady[script->captureAt] = gpu::readTexture(target->colour, picture.data());
    }
}

// The picture kept of a frame, top row first, against tests/e2e/golden/<name>.png.
void expectPicture(std::vector<uint8_t> pixels, const std::string& name) {
    ASSERT_EQ(pixels.size(), 320u * 200 * 4);
    if (gpu::getCaps()->originBottomLeft) {
        std::vector<uint8_t> upright(pixels.size());
        for (int y = 0; y < 200; ++y)
            std::memcpy(&upright[size_t(y) * 1280], &pixels[size_t(199 - y) * 1280], 1280);
        pixels = upright;
    }
    expectGolden(pixels, name, "e2e");
}

std::vector<std::string> startCalls;
void recordQuit() {
    startCalls.push_back("quit");
    quitRequested.store(true);
}

TEST(DemoPlay, TheHeroWalksIntoTheSecondRoomAndTakesTheLantern) {
    DataFolder data; // a copy: the program writes its log and options beside the game's files
    for (const auto& file : std::filesystem::directory_iterator(ZEMBRA_DEMO_DIR))
        if (file.path().extension() == ".PAK" || file.path().extension() == ".OBR")
            std::filesystem::copy_file(file.path(), data.path() / file.path().filename());
    loadOptionsFile(); // none in the copy: the defaults
    const StartRoutineCalls savedCalls = startRoutineCalls;
    startRoutineCalls.quit = recordQuit;
    startCalls.clear();

    GameViewTarget view;
    resetRenderBackendForTests();
    ASSERT_TRUE(view.open()) << view.gl.error;
    windowView.pixelWidth = windowView.pixelHeight = 0; // the frame start keeps the 320 x 200 view
    viewport = {0, 0, 320, 200};
    backBufferSize = {320, 200};
    Script play;
    target = &view;
    script = &play;
    frameOpenedHook = beginGameView;
    frameClosingHook = closeTestFrame;

    LogCapture log;
    detectGame();
    ASSERT_EQ(gameId, VELD1);
    applyLaunchOptions();
    restartFrameHandOver();
    mainSideNow = 0;
    {
        PlayerSide player([&play] { return play.step(); });
        beginGameFrame();
        loadGameResources();
        fillPalette(currentPalette, 0, 0, 0);
        loadGamePalette();
        uploadPaletteTexture(currentPalette);
        runVeld1Game();
        player.finish();
        std::printf("[TEST] %d frames\n", player.framesStarted());
    }
    for (int i = 0; i < 4; ++i) // the pictures' read-backs complete
        gpu::frame();
    const std::string text = log.text();
    frameOpenedHook = nullptr;
    frameClosingHook = nullptr;
    target = nullptr;
    script = nullptr;
    shutdownAdlib();
    startRoutineCalls = savedCalls;

    EXPECT_EQ(play.timedOut, "") << text;
    EXPECT_EQ(play.phase, Script::done);
    // The start routine: the menu's new game, the left hero, the opening, then play.
    EXPECT_NE(text.find("[MENU] Hero chosen: left\n"), std::string::npos) << text;
    const size_t opening = text.find("[MAIN] Start routine: floor 7 room 1, not interactive\n");
    const size_t playing = text.find("[MAIN] Start routine: floor 0 room 0, play\n");
    ASSERT_NE(opening, std::string::npos) << text;
    ASSERT_NE(playing, std::string::npos) << text;
    EXPECT_LT(opening, playing);
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text; // masks, bodies and pictures read whole
    // The opening's chime, and the tune once play begins.
    EXPECT_NE(text.find("[MAIN] [SOUND] Sample 0 by object 0 (life 1), floor 7 room 1"), std::string::npos) << text;
    EXPECT_NE(text.find("[MUSIC] Music 4: AdLib (LISTMUS 0)"), std::string::npos) << text;
    // The hero turned both ways, ran and walked, and came back to its first heading.
    EXPECT_TRUE(play.sawTurnAnimation);
    EXPECT_TRUE(play.sawRunAnimation);
    EXPECT_TRUE(play.sawWalkAnimation);
    EXPECT_EQ(play.betaAfterTurns, 768);
    // Through the door: the first room's second camera, then the second room's first.
    const size_t nearDoor = text.find("[MLOOP] Camera 1 of room 0 (floor camera 1)\n");
    const size_t through = text.find("[MLOOP] Camera 0 of room 1 (floor camera 2)\n");
    ASSERT_NE(nearDoor, std::string::npos) << text;
    ASSERT_NE(through, std::string::npos) << text;
    EXPECT_LT(nearDoor, through);
    EXPECT_EQ(play.heroRoomAtDoor, 1);
    // The lantern: offered when the hero walked into it, taken, and in the inventory when it opened.
    EXPECT_NE(text.find("[INV] Object 1 offered (mode 0): taken\n"), std::string::npos) << text;
    ASSERT_EQ(worldObjects.size(), 3u);
    EXPECT_NE(worldObjects[1].foundFlag & 0x8000, 0);
    EXPECT_TRUE(play.lanternHeldSeen);
    EXPECT_NE(text.find("[MLOOP] Inventory opened by key 0x17"), std::string::npos) << text;
    EXPECT_NE(text.find("[INV] Inventory closed: no action (object 1, action 0x0)\n"), std::string::npos) << text;
    // Asked to quit, the start routine ends.
    EXPECT_TRUE(startCalls.empty()) << "the menu's quit was not chosen";

    ASSERT_GE(gpu::getStats().frameNumber, pictureReady[0]);
    ASSERT_GE(gpu::getStats().frameNumber, pictureReady[1]);
    expectPicture(pictures[0], "firstRoom");
    expectPicture(pictures[1], "lanternFound");
    view.gl.close();
    resetRenderBackendForTests();
}

} // namespace
