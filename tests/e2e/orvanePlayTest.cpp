// The second demo data set, in the fifth game's formats, played in-process as a player would: the
// start video skipped with a key once the key held at its start was let go, the picture-button
// menu's new game, the hero's walk through the door into the second room, and the game menu's quit.
#include "demoPlayer.h"

#include "audio/hmpToMidi.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/engineHooks.h"
#include "render/render.h"
#include "world/world.h"

#include "../render/goldenPicture.h"
#include "support/dataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr uint8_t kForward = 0x01, kUp = 0x01, kDown = 0x02, kLeft = 0x04;
constexpr uint8_t kEnter = 28, kEsc = 27;
constexpr int kMenuTicks = 15, kPlayTicks = 5;
constexpr int kFirstRoom = 5, kChaser = 3, kLampLit = 1;
// Entries of the resource archive shown as screens: the load drum, the save drum, the inventory and
// the menu.
constexpr int kLoadScreen = 3, kSaveScreen = 4, kInventoryScreen = 5, kMenuScreen = 1;

// What the game thread showed, for the player on the main side.
std::atomic<int> startVideoFrames{0}, scriptVideoFrames{0};
std::array<std::atomic<int>, 8> screensShown{}; // times each resource picture was opened as a screen
void countVideoFrame(const char* name, int, const uint8_t*) {
    if (std::string(name) == "AN0")
        ++startVideoFrames;
    else if (std::string(name) == "AN2")
        ++scriptVideoFrames;
}
void countScreen(const char* archive, int entry) {
    if (std::string(archive) == "OBR_RESS" && entry >= 0 && entry < int(screensShown.size()))
        ++screensShown[size_t(entry)];
}

struct OrvanePlay {
    enum Phase {
        video,
        menu,
        firstRoom,
        walk,
        secondRoom,
        chased,
        inventory,
        useKey,
        scriptVideo,
        saveOpen,
        saveChoose,
        saveDrum,
        walkBack,
        loadOpen,
        loadChoose,
        loadDrum,
        loaded,
        quitOpen,
        quitChoose,
        done
    };
    Phase phase = video;
    int inPhase = 0, waited = 0, captureAt = -1, seen = 1; // the menu is the first screen
    int framesHeldAtStart = 0, heroRoomAtDoor = -1;
    int chaserDistance = -1; // hero to chaser when it stopped by the hero
    std::array<int, 4> heroBox{}; // the hero's screen box in the first room's kept frame
    GameState whenSaved, afterWalking, whenLoaded;
    std::string timedOut;

    static const Actor* actorOf(int object) {
        const int16_t slot = int(worldObjects.size()) > object ? worldObjects[size_t(object)].actorIndex : int16_t(-1);
        return slot >= 0 && slot < kActorSlots ? &actors[slot] : nullptr;
    }
    const Actor* hero() const { return actorOf(0); }
    void next(Phase p) {
        phase = p;
        inPhase = 0;
    }
    // Waits for the game to show what the phase needs (not counted in the phase), up to a limit.
    bool waitFor(bool shown, const char* what) {
        if (shown)
            return false;
        inPhase = 0;
        if (++waited > 1500) {
            timedOut = what;
            phase = done;
        }
        return true;
    }
    // The next phase, which waits for a screen to open once more than it has so far.
    void nextScreen(Phase p, int entry) {
        seen = screensShown[size_t(entry)].load() + 1;
        next(p);
    }
    bool screenOpened(int entry) const { return screensShown[size_t(entry)].load() >= seen; }
    void limit(int frames, const char* what) {
        if (inPhase > frames) {
            timedOut = what;
            phase = done;
        }
    }
    bool inGame() const { return gameSceneActive() && !overlayScreenActive && hero(); }
    // Held for two frames from frame `at` of the phase.
    bool at(int frame) const { return inPhase >= frame && inPhase < frame + 2; }

    int step() {
        ++inPhase;
        captureAt = -1;
        key = JoyD = Click = 0;
        switch (phase) {
        case video: // Enter held from the start: the video goes on until it is let go, then Esc skips it
            if (startVideoFrames.load() < 3) {
                key = kEnter;
                ++framesHeldAtStart;
                waitFor(false, "the start video");
                return kMenuTicks;
            }
            key = at(4) ? kEsc : 0;
            if (inPhase == 8)
                next(menu);
            return kMenuTicks;
        case menu: // the menu's first button, new game, chosen with Enter
            if (waitFor(screenOpened(kMenuScreen), "the menu"))
                return kMenuTicks;
            if (inPhase == 10)
                captureAt = 0;
            key = at(12) ? kEnter : 0;
            if (inPhase == 16)
                next(firstRoom);
            return kMenuTicks;
        case firstRoom: // the first room fades in; its picture is kept
            if (waitFor(currentFloor == 0 && currentRoom == kFirstRoom && inGame(), "the first room"))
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
            }
            limit(400, "the door");
            return kPlayTicks;
        case secondRoom: // a few steps on, then stand still
            JoyD = inPhase < 6 ? kForward : 0;
            if (inPhase == 12)
                next(chased);
            return kPlayTicks;
        case chased: { // the chaser comes round the crate to the hero
            const Actor* chaser = actorOf(kChaser);
            if (chaser) { // both placed in the shown room's coordinates, whichever room they stand in
                const int distance = int(std::hypot(chaser->worldX - hero()->worldX, chaser->worldZ - hero()->worldZ));
                if (distance < 1000 && inPhase > 10) {
                    chaserDistance = distance;
                    nextScreen(inventory, kInventoryScreen);
                }
            }
            if (inPhase > 600) {
                timedOut = "the chaser";
                if (chaser)
                    timedOut += " (room " + std::to_string(chaser->room) + " at " + std::to_string(chaser->worldX) + ", " +
                                std::to_string(chaser->worldZ) + "; the hero at " + std::to_string(hero()->worldX) + ", " +
                                std::to_string(hero()->worldZ) + ")";
                phase = done;
            }
            return kPlayTicks;
        }
        case inventory: // Enter opens the inventory on the key
            key = inPhase <= 2 ? kEnter : 0;
            if (inPhase > 2 && screenOpened(kInventoryScreen))
                next(useKey);
            limit(300, "the inventory");
            return kPlayTicks;
        case useKey: // its one action, use, chosen with Enter
            key = at(8) ? kEnter : 0;
            if (inPhase == 10)
                next(scriptVideo);
            return kMenuTicks;
        case scriptVideo: // the lamp's video plays to its end, back in the game
            if (waitFor(scriptVideoFrames.load() > 0 && inGame() && vars && vars[kLampLit] == 1, "the script's video"))
                return kPlayTicks;
            if (inPhase == 6)
                nextScreen(saveOpen, kMenuScreen);
            return kPlayTicks;
        case saveOpen: // Esc opens the game menu
            if (inPhase == 1)
                whenSaved = captureGameState();
            key = inPhase <= 2 ? kEsc : 0;
            if (inPhase > 2 && screenOpened(kMenuScreen))
                nextScreen(saveChoose, kSaveScreen);
            limit(300, "the game menu to save");
            return kMenuTicks;
        case saveChoose: // down to save, Enter
            JoyD = at(6) ? kDown : 0;
            key = at(14) ? kEnter : 0;
            if (inPhase > 16 && screenOpened(kSaveScreen))
                next(saveDrum);
            limit(300, "the save drum");
            return kMenuTicks;
        case saveDrum: // Enter saves in the slot the drum shows first
            key = at(10) ? kEnter : 0;
            if (inPhase > 14 && inGame())
                next(walkBack);
            limit(200, "the end of the save");
            return kMenuTicks;
        case walkBack: // a turn to the left and a walk: the game is no longer as saved
            JoyD = inPhase <= 6 ? kLeft : inPhase <= 24 ? kForward : 0;
            if (inPhase == 30) {
                afterWalking = captureGameState();
                nextScreen(loadOpen, kMenuScreen);
            }
            return kPlayTicks;
        case loadOpen:
            key = inPhase <= 2 ? kEsc : 0;
            if (inPhase > 2 && screenOpened(kMenuScreen))
                nextScreen(loadChoose, kLoadScreen);
            limit(300, "the game menu to load");
            return kMenuTicks;
        case loadChoose: // down twice to load, Enter
            JoyD = at(6) || at(12) ? kDown : 0;
            key = at(20) ? kEnter : 0;
            if (inPhase > 22 && screenOpened(kLoadScreen))
                next(loadDrum);
            limit(300, "the load drum");
            return kMenuTicks;
        case loadDrum: // Enter loads the slot the drum shows first
            key = at(10) ? kEnter : 0;
            if (inPhase > 14 && inGame())
                next(loaded);
            limit(200, "the end of the load");
            return kMenuTicks;
        case loaded:
            if (inPhase == 2)
                whenLoaded = captureGameState();
            if (inPhase == 4)
                nextScreen(quitOpen, kMenuScreen);
            return kPlayTicks;
        case quitOpen:
            key = inPhase <= 2 ? kEsc : 0;
            if (inPhase > 2 && screenOpened(kMenuScreen))
                next(quitChoose);
            limit(300, "the game menu to quit");
            return kMenuTicks;
        case quitChoose: // up wraps round to quit; Enter ends the game
            JoyD = at(6) ? kUp : 0;
            key = at(14) ? kEnter : 0;
            limit(60, "the quit"); // the quit ends the play long before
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
    startVideoFrames = scriptVideoFrames = 0;
    for (std::atomic<int>& count : screensShown)
        count = 0;
    sequenceFrameHook = countVideoFrame;
    fullScreenPictureHook = countScreen;
    const DemoRun run = playRoutine([&play] { return play.step(); }, &play.captureAt, nullptr, runOrvaneGame);
    sequenceFrameHook = nullptr;
    fullScreenPictureHook = nullptr;
    const std::string& text = run.log;

    EXPECT_EQ(play.timedOut, "") << text;
    EXPECT_EQ(play.phase, OrvanePlay::quitChoose); // ended by the quit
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
    // The chaser's way from the first room round the wall to the door, then to the hero.
    EXPECT_NE(text.find("[MAIN] Way of object 3 (room 5) to object 0: 2 legs"), std::string::npos) << text;
    EXPECT_GE(play.chaserDistance, 0);
    // The key used in the second room: the script's video, the knock and the lamp lit.
    EXPECT_NE(text.find("[MAIN] Orvane inventory: action chosen\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane video ANIM2D/AN2.SMK: 8 frames"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane video ANIM2D/AN2.SMK ended\n"), std::string::npos) << text;
    EXPECT_EQ(play.whenSaved.vars.size() > 1 ? play.whenSaved.vars[1] : -1, 1);
    // The bell at the start and the song asked for (this test runs without an audio engine), the knock
    // with the video.
    EXPECT_NE(text.find("[MAIN] [SOUND] Sample (channel 0) 0 by object 0 (life 0), floor 0 room 5"), std::string::npos) << text;
    EXPECT_NE(text.find("[MUSIC] Music 0 requested\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] [SOUND] Sample (channel 0) 1 by object"), std::string::npos) << text;
    // Saved on the drum, the game changed by the walk back, then loaded: the saved game is back.
    const size_t saved = text.find("[MAIN] Orvane: writing save 0\n");
    const size_t loaded = text.find("[MAIN] Orvane: loading save 0\n");
    ASSERT_NE(saved, std::string::npos) << text;
    ASSERT_NE(loaded, std::string::npos) << text;
    EXPECT_LT(saved, loaded);
    EXPECT_EQ(play.whenSaved.room, kFirstRoom + 1);
    EXPECT_GT(std::abs(play.afterWalking.heroX - play.whenSaved.heroX) + std::abs(play.afterWalking.heroZ - play.whenSaved.heroZ),
              300);
    EXPECT_NE(play.afterWalking.heroBeta, play.whenSaved.heroBeta);
    EXPECT_EQ(play.whenSaved.inventory, (std::vector<int16_t>{2, 1}));
    EXPECT_EQ(play.whenLoaded, play.whenSaved) << "saved: " << play.whenSaved << "\nloaded: " << play.whenLoaded;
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

// The song of the second demo as the program makes it MIDI, read by midicsv: the flute's tune on
// channel 0 and the strings' drone on channel 1.
TEST(OrvaneDemoData, TheSongIsMidiTheReferenceToolReads) {
    if (!haveTool("midicsv"))
        GTEST_SKIP() << "midicsv is missing";
    DataFolder data;
    copyFolder(ZEMBRA_ORVANE_DEMO_DIR, data.path());
    int size = 0;
    uint8_t* hmp = loadPak("MUSIC", 0, &size);
    ASSERT_TRUE(hmp);
    const std::vector<uint8_t> midi = convertHmpToMidi(hmp, size_t(size));
    std::free(hmp);
    ASSERT_FALSE(midi.empty());
    data.write("song.mid", midi);
    const std::string csv = commandOutput("midicsv '" + data.file("song.mid") + "'");
    for (const char* line : {"Program_c, 0, 73", "Program_c, 1, 48", "Note_on_c, 0, 69, 90", "Note_on_c, 1, 45, 70", "End_track"})
        EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n') > 40, true) << csv;
}

} // namespace
