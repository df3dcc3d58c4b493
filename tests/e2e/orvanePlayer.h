// The player of the second demo data set (the fifth game's formats), in-process: the start video
// skipped with a key once the key held at its start was let go, the picture-button menu's new game,
// the walk into the second room, the chaser coming round the wall to the hero, the key used from the
// inventory (the script's video), a save on the drum, a walk, a load, and the game menu's quit. The
// keys are set frame by frame on the main side of the frame hand-over, from what the game shows.
#pragma once
#include "demoPlayer.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "options/options.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orvaneDemo {

inline constexpr uint8_t kForward = 0x01, kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08;
constexpr uint8_t kEnter = 28, kEsc = 27;
constexpr int kMenuTicks = 15, kPlayTicks = 5;
constexpr int kFirstRoom = 5, kKey = 2, kChaser = 3, kLampLit = 1;
// Entries of the resource archive shown as screens: the load drum, the save drum, the inventory and
// the menu.
constexpr int kLoadScreen = 3, kSaveScreen = 4, kInventoryScreen = 5, kMenuScreen = 1;

// What the game thread showed, for the player on the main side.
inline std::atomic<int> startVideoFrames{0}, scriptVideoFrames{0};
inline std::array<std::atomic<int>, 124> screensShown{}; // times each resource picture was opened as a screen
inline void countVideoFrame(const char* name, int, const uint8_t*) {
    if (std::string(name) == "AN0")
        ++startVideoFrames;
    else if (std::string(name) == "AN2")
        ++scriptVideoFrames;
}
// The program's own hooks of the pictures shown over the screen, which the counters call on.
inline void (*programScreenHook)(const char*, int) = nullptr;
inline void (*programOwnSizeHook)(const char*, int, const uint8_t*, int, int, const uint8_t*) = nullptr;
inline void countScreen(const char* archive, int entry) {
    if (std::string(archive) == "OBR_RESS" && entry >= 0 && entry < int(screensShown.size()))
        ++screensShown[size_t(entry)];
    if (programScreenHook)
        programScreenHook(archive, entry);
}
// The first 640 x 400 menu picture (RGBA) handed over to be shown at its own size.
inline std::vector<uint8_t> highMenuPicture;
inline void keepOwnSizePicture(const char* name, int number, const uint8_t* rgba, int width, int height, const uint8_t* game) {
    if (std::string(name) == "COINS" && number == 0 && highMenuPicture.empty() && rgba && width == 640 && height == 400)
        highMenuPicture.assign(rgba, rgba + 640 * 400 * 4);
    if (programOwnSizeHook)
        programOwnSizeHook(name, number, rgba, width, height, game);
}

struct OrvanePlay {
    enum Phase {
        video,
        menu,
        firstRoom,
        hearing,
        walk,
        foundKey,
        secondRoom,
        chased,
        moveOn,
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
    bool keyFound = false, keyDrawnOnTheFloor = false;
    int chaserDistance = -1; // hero to chaser when it stopped by the hero
    // Where the hero stood each time the chaser came to him: by the door, then after each of the
    // moves below (a turn held for some frames, then a walk); and whether the chaser was drawn then, in
    // the room shown and on the screen.
    struct Move {
        uint8_t turn;
        int turnFrames, walkFrames;
    };
    static constexpr Move kMoves[2] = {{kLeft, 4, 18}, {kRight, 8, 36}};
    size_t moves = 0;
    std::vector<std::array<int, 2>> heroWhenReached;
    std::vector<bool> chaserDrawnWhenReached;
    int closest = 0, framesSinceCloser = 0; // the chaser's nearest to the hero so far, and since when
    std::array<int, 4> heroBox{};           // the hero's screen box in the first room's kept frame
    std::array<int, 4> chaserBoxReached{}, heroBoxReached{}; // in the frame kept when the chaser first came to him
    // The screen boxes of the actors drawn in each kept frame of a room.
    std::array<std::vector<std::array<int, 4>>, DemoRun::kPictureCount> drawnBoxes;
    std::string savePath;         // the drum's save, where the program keeps it
    GameState whenSaved, afterWalking, whenLoaded;
    std::string timedOut;
    // What the audio engine played from the song's start on (stereo, 44 100 Hz), up to kHeardFrames:
    // each frame the engine's mix is pulled for as long as the game's clock moved.
    static constexpr size_t kHeardFrames = 44100 * 9;
    std::vector<float> heard;
    bool songStarted = false;
    // Whether the play only hears the song: the hero stands in the first room until it is heard,
    // and the play ends there.
    bool onlyHear = false;

    static const Actor* actorOf(int object) {
        const int16_t slot = int(worldObjects.size()) > object ? worldObjects[size_t(object)].actorIndex : int16_t(-1);
        return slot >= 0 && slot < kActorSlots ? &actors[slot] : nullptr;
    }
    const Actor* hero() const { return actorOf(0); }
    static std::array<int, 4> screenBox(const Actor& a) { return {a.screenX1, a.screenY1, a.screenX2, a.screenY2}; }
    // Whether an actor is among those drawn, with its screen box on the 320 x 200 screen.
    static bool drawn(const Actor* a) {
        if (!a || !std::count(visibleActors, visibleActors + visibleActorCount, int32_t(a - actors)))
            return false;
        return a->screenX2 >= 0 && a->screenX1 < 320 && a->screenY2 >= 0 && a->screenY1 < 200;
    }
    // Keeps the frame as picture `index`, with the boxes of the actors drawn.
    void keepFrame(int index) {
        captureAt = index;
        drawnBoxes[size_t(index)].clear();
        for (int i = 0; i < visibleActorCount; ++i)
            if (visibleActors[i] >= 0 && visibleActors[i] < kActorSlots)
                drawnBoxes[size_t(index)].push_back(screenBox(actors[visibleActors[i]]));
    }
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
    bool inGame() const { return gameSceneActive() && !menuScreenOpen && hero(); }
    // Held for two frames from frame `at` of the phase.
    bool at(int frame) const { return inPhase >= frame && inPhase < frame + 2; }

    // Pulls the sound of a frame of `ticks` 60ths of a second; kept from the song's start on.
    void listen(int ticks) {
        if (ticks <= 0)
            return;
        songStarted = songStarted || isMidiPlaying();
        std::vector<float> mix(size_t(ticks) * 735 * 2);
        mixAudioWithoutDevice(mix.data(), unsigned(ticks) * 735);
        if (songStarted && heard.size() < kHeardFrames * 2)
            heard.insert(heard.end(), mix.begin(), mix.begin() + std::min(mix.size(), kHeardFrames * 2 - heard.size()));
    }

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
                keepFrame(1);
                heroBox = screenBox(*hero());
                keyDrawnOnTheFloor = drawn(actorOf(kKey));
            }
            if (inPhase == 21)
                next(onlyHear ? hearing : walk);
            return kPlayTicks;
        case hearing:
            if (heard.size() == kHeardFrames * 2)
                phase = done;
            limit(60 * 30 / kPlayTicks, "the song"); // half a minute of the game's time
            return kPlayTicks;
        case walk: // east through the door, into the key lying on the way
            JoyD = kForward;
            if (getGameClockFreezeDepth() > 0) { // its found screen holds the game's clock
                next(foundKey);
                return kPlayTicks;
            }
            if (currentRoom == kFirstRoom + 1) {
                heroRoomAtDoor = hero() ? hero()->room : -1;
                next(secondRoom);
            }
            limit(400, "the door");
            return kPlayTicks;
        case foundKey: // let go, then Enter takes the key; on toward the door
            key = at(8) ? kEnter : 0;
            if (inPhase > 10 && getGameClockFreezeDepth() == 0 && inGame()) {
                keyFound = true;
                next(walk);
            }
            limit(200, "the key's found screen");
            return kPlayTicks;
        case secondRoom: // a few steps on, then stand still; the room's picture is kept
            JoyD = inPhase < 6 ? kForward : 0;
            if (inPhase == 11)
                keepFrame(2);
            if (inPhase == 12)
                next(chased);
            return kPlayTicks;
        case chased: { // the chaser comes to the hero, at the program's own pace of a tick a frame
            const Actor* chaser = actorOf(kChaser);
            if (chaser) { // both placed in the shown room's coordinates, whichever room they stand in
                const int distance = int(std::hypot(chaser->worldX - hero()->worldX, chaser->worldZ - hero()->worldZ));
                if (inPhase == 1 || distance < closest - 2) {
                    closest = distance;
                    framesSinceCloser = 0;
                }
                // Beside him, where his body stops it.
                if (closest < 1000 && ++framesSinceCloser > 20) {
                    chaserDistance = distance;
                    heroWhenReached.push_back({hero()->roomX, hero()->roomZ});
                    chaserDrawnWhenReached.push_back(chaser->room == currentRoom && drawn(chaser));
                    if (heroWhenReached.size() == 1) {
                        keepFrame(4);
                        chaserBoxReached = screenBox(*chaser);
                        heroBoxReached = screenBox(*hero());
                    }
                    if (moves < std::size(kMoves))
                        next(moveOn);
                    else
                        nextScreen(inventory, kInventoryScreen);
                }
            }
            if (inPhase > 1200) {
                timedOut = "the chaser";
                if (chaser)
                    timedOut += " (room " + std::to_string(chaser->room) + " at " + std::to_string(chaser->worldX) + ", " +
                                std::to_string(chaser->worldZ) + "; the hero at " + std::to_string(hero()->worldX) + ", " +
                                std::to_string(hero()->worldZ) + ")";
                phase = done;
            }
            return 1;
        }
        case moveOn: { // elsewhere in the room, where the chaser comes again
            const Move& m = kMoves[moves];
            JoyD = inPhase <= m.turnFrames ? m.turn : inPhase <= m.turnFrames + m.walkFrames ? kForward : 0;
            if (inPhase == m.turnFrames + m.walkFrames + 4) {
                ++moves;
                next(chased);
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
        case loadDrum: // Enter loads the slot the drum shows first; its picture is kept before
            if (inPhase == 6) {
                captureAt = 3;
                savePath = makeSaveFileName(0, ".OBR");
            }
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

// Copies the second demo, its folders too, into a folder.
inline void copyOrvaneDemo(const std::filesystem::path& folder) {
    std::filesystem::copy(ZEMBRA_ORVANE_DEMO_DIR, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// Plays the second demo in the data folder set for it (see playRoutine), with the program's
// pictures of the Windows edition (640 x 400) shown over the screen: `step` sets the keys of each next
// frame and returns its ticks (0: quit); the frame in which *captureAt holds a picture's index is kept.
inline DemoRun playSteps(const std::function<int()>& step, const int* captureAt, bool captureLog = true) {
    startVideoFrames = scriptVideoFrames = 0;
    for (std::atomic<int>& count : screensShown)
        count = 0;
    highMenuPicture.clear();
    installCustomPictureHooks();
    frameBeginHook = updateCustomPictures; // the program's frame start, without the menu fonts
    programScreenHook = fullScreenPictureHook;
    programOwnSizeHook = pictureAtOwnSizeHook;
    sequenceFrameHook = countVideoFrame;
    fullScreenPictureHook = countScreen;
    pictureAtOwnSizeHook = keepOwnSizePicture;
    initAudioWithoutDevice(); // the engine mixed as the player pulls it, frame by frame
    DemoRun run = playRoutine(step, captureAt, nullptr, runOrvaneGame, captureLog);
    shutdownAudio();
    sequenceFrameHook = nullptr;
    fullScreenPictureHook = nullptr;
    pictureAtOwnSizeHook = nullptr;
    cameraPictureLoadedHook = nullptr;
    customBackgroundHook = nullptr;
    customMaskHook = nullptr;
    maskLoadedHook = nullptr;
    backdropTextureHook = nullptr;
    frameBeginHook = nullptr;
    return run;
}

inline DemoRun play(OrvanePlay& player, bool captureLog = true) {
    const auto stepAndListen = [&player] {
        const int ticks = player.step();
        player.listen(ticks);
        return ticks;
    };
    return playSteps(stepAndListen, &player.captureAt, captureLog);
}

} // namespace orvaneDemo
