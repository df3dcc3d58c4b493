// The second demo data set, in the fifth game's formats, played in-process as a player would: the
// start video skipped with a key once the key held at its start was let go, the picture-button
// menu's new game, the hero's walk through the door into the second room, and the game menu's quit.
#include "demoPlayer.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/engineHooks.h"
#include "render/render.h"
#include "world/world.h"

#include "../render/goldenPicture.h"
#include "support/dataFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <string>

namespace {

constexpr uint8_t kForward = 0x01, kUp = 0x01;
constexpr uint8_t kEnter = 28, kEsc = 27;
constexpr int kMenuTicks = 15, kPlayTicks = 5;
constexpr int kFirstRoom = 5;

// What the game thread showed last, for the player on the main side.
std::atomic<int> videoFrames{0};     // frames of the start video shown
std::atomic<int> menuBackgrounds{0}; // times the menu's background was opened
void countVideoFrame(const char* name, int, const uint8_t*) {
    if (std::string(name) == "AN0")
        ++videoFrames;
}
void countBackground(const char* archive, int entry) {
    if (std::string(archive) == "OBR_RESS" && entry == 1)
        ++menuBackgrounds;
}

struct OrvanePlay {
    enum Phase { video, menu, firstRoom, walk, secondRoom, gameMenu, done };
    Phase phase = video;
    int inPhase = 0, waited = 0, captureAt = -1;
    int framesHeldAtStart = 0, heroRoomAtDoor = -1, menusSeen = 0;
    std::array<int, 4> heroBox{}; // the hero's screen box in the first room's kept frame
    std::string timedOut;

    const Actor* hero() const {
        const int16_t slot = worldObjects.empty() ? int16_t(-1) : worldObjects[0].actorIndex;
        return slot >= 0 && slot < kActorSlots ? &actors[slot] : nullptr;
    }
    void next(Phase p) {
        phase = p;
        inPhase = 0;
    }
    // Waits for the game to show what the phase needs, up to a limit.
    bool waitFor(bool shown, const char* what) {
        if (shown)
            return false;
        inPhase = 0;
        if (++waited > 600) {
            timedOut = what;
            phase = done;
        }
        return true;
    }

    int step() {
        ++inPhase;
        captureAt = -1;
        key = JoyD = Click = 0;
        switch (phase) {
        case video: // Enter held from the start: the video goes on until it is let go, then Esc skips it
            if (videoFrames.load() < 3) {
                key = kEnter;
                ++framesHeldAtStart;
                waitFor(false, "the start video");
                return kMenuTicks;
            }
            key = inPhase >= 4 && inPhase < 6 ? kEsc : 0;
            if (inPhase == 8)
                next(menu);
            return kMenuTicks;
        case menu: // the menu's first button, new game, chosen with Enter
            if (waitFor(menuBackgrounds.load() > menusSeen, "the menu"))
                return kMenuTicks;
            if (inPhase == 10)
                captureAt = 0;
            key = inPhase >= 12 && inPhase < 14 ? kEnter : 0;
            if (inPhase == 16) {
                menusSeen = menuBackgrounds.load();
                next(firstRoom);
            }
            return kMenuTicks;
        case firstRoom: // the first room fades in; its picture is kept
            if (waitFor(currentFloor == 0 && currentRoom == kFirstRoom && gameSceneActive() && hero(), "the first room"))
                return kPlayTicks;
            if (inPhase == 20) {
                captureAt = 1;
                heroBox = {hero()->screenX1, hero()->screenY1, hero()->screenX2, hero()->screenY2};
            }
            if (inPhase == 21)
                next(walk);
            return kPlayTicks;
        case walk: // east through the door
            JoyD = kForward;
            if (currentRoom == kFirstRoom + 1) {
                heroRoomAtDoor = hero() ? hero()->room : -1;
                next(secondRoom);
            } else if (inPhase > 400) {
                timedOut = "the door";
                phase = done;
            }
            return kPlayTicks;
        case secondRoom: // a few steps on, then stand still
            JoyD = inPhase < 6 ? kForward : 0;
            if (inPhase == 12)
                next(gameMenu);
            return kPlayTicks;
        case gameMenu: // Esc opens the game menu on its first button; up wraps round to quit
            if (inPhase < 4) {
                key = inPhase < 3 ? kEsc : 0;
                return kMenuTicks;
            }
            if (waitFor(menuBackgrounds.load() > menusSeen, "the game menu"))
                return kMenuTicks;
            JoyD = inPhase >= 10 && inPhase < 12 ? kUp : 0;
            key = inPhase >= 18 && inPhase < 20 ? kEnter : 0;
            if (inPhase == 60) { // the quit should have ended the game long before
                timedOut = "the quit";
                next(done);
            }
            return kMenuTicks;
        case done: return 0;
        }
        return 0;
    }
};

// What python3 draws from the demo's archives (tools/fixtures/orvaneScreenPicture.py): a picture
// entry with 2D animations over it.
std::vector<uint8_t> drawnByPython(DataFolder& data, const std::string& arguments) {
    const std::string out = data.file("drawn.rgba");
    commandOutput("python3 " + sourceDir() + "/tools/fixtures/orvaneScreenPicture.py " + out + " " + arguments);
    return data.read("drawn.rgba");
}

void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

TEST(OrvaneDemoPlay, StartVideoMenuNewGameWalkAndQuit) {
    DataFolder data;
    copyFolder(ZEMBRA_ORVANE_DEMO_DIR, data.path());
    CurrentDirectory here(data.path());
    OrvanePlay play;
    videoFrames = menuBackgrounds = 0;
    sequenceFrameHook = countVideoFrame;
    fullScreenPictureHook = countBackground;
    const DemoRun run = playRoutine([&play] { return play.step(); }, &play.captureAt, nullptr, runOrvaneGame);
    sequenceFrameHook = nullptr;
    fullScreenPictureHook = nullptr;
    const std::string& text = run.log;

    EXPECT_EQ(play.timedOut, "") << text;
    EXPECT_EQ(play.phase, OrvanePlay::gameMenu); // ended by the quit
    ASSERT_EQ(gameId, ORVANE);
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text; // every archive read whole
    // The start video: held keys do not skip it, a key pressed after they were let go does.
    EXPECT_GT(play.framesHeldAtStart, 2);
    EXPECT_NE(text.find("[MAIN] Orvane video cd/ORVANE/AN0.MUX: 12 frames"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane video cd/ORVANE/AN0.MUX skipped\n"), std::string::npos) << text;
    // The menu's new game, in the first room of play.
    const size_t newGame = text.find("[MAIN] Orvane menu: new game\n");
    const size_t started = text.find("[MAIN] Start routine: floor 0 room 5, play\n");
    ASSERT_NE(newGame, std::string::npos) << text;
    ASSERT_NE(started, std::string::npos) << text;
    EXPECT_LT(newGame, started);
    // Through the door: the first room's second camera, then the second room's first.
    const size_t nearDoor = text.find("[MLOOP] Camera 1 of room 5 (floor camera 1)\n");
    const size_t through = text.find("[MLOOP] Camera 0 of room 6 (floor camera 2)\n");
    ASSERT_NE(nearDoor, std::string::npos) << text;
    ASSERT_NE(through, std::string::npos) << text;
    EXPECT_LT(nearDoor, through);
    EXPECT_EQ(play.heroRoomAtDoor, kFirstRoom + 1);
    // The game menu's quit ends the start routine.
    EXPECT_NE(text.find("[MLOOP] Pause menu opened\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane menu: quit\n"), std::string::npos) << text;

    // The menu: its background with the first button, highlighted, over it, as python draws them.
    const std::vector<uint8_t>& menu = run.pictures[0];
    ASSERT_EQ(menu.size(), 320u * 200 * 4) << "the menu was not read back";
    EXPECT_TRUE(menu == drawnByPython(data, "OBR_RESS.PAK 1 OBR_RESS.PAK 102 39 1")) << "the menu differs from python's";
    expectGolden(menu, "orvaneMenu", "e2e");
    // The first room: its camera's picture wherever the hero is not drawn, and the hero in view.
    const std::vector<uint8_t>& room = run.pictures[1];
    ASSERT_EQ(room.size(), 320u * 200 * 4) << "the first room was not read back";
    const std::vector<uint8_t> camera = drawnByPython(data, "CAMERA00.PAK 0");
    ASSERT_EQ(camera.size(), room.size());
    const auto [x1, y1, x2, y2] = play.heroBox;
    EXPECT_GT(x2 - x1, 8);
    EXPECT_GT(y2 - y1, 30);
    int outside = 0, differing = 0, heroPixels = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const size_t at = size_t(y * 320 + x) * 4;
            const bool same = std::equal(&room[at], &room[at + 3], &camera[at]);
            if (x >= x1 - 1 && x <= x2 + 1 && y >= y1 - 1 && y <= y2 + 1) {
                heroPixels += same ? 0 : 1;
            } else {
                ++outside;
                differing += same ? 0 : 1;
            }
        }
    EXPECT_EQ(differing, 0) << "of " << outside << " pixels beside the hero";
    EXPECT_GT(heroPixels, 200);
    expectGolden(room, "orvaneFirstRoom", "e2e");
}

} // namespace
