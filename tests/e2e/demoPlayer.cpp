#include "demoPlayer.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "game/game.h"
#include "platform/engineHooks.h"
#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include "../options/customPicturesReset.h"
#include "../render/goldenPicture.h" // the offscreen game view and the render back end's reset
#include "support/logCapture.h"
#include "support/firstGamePlay.h"
#include "support/mainSide.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr uint8_t kForward = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kRun = 0x40;
constexpr uint8_t kEnter = 28, kEsc = 27, kInventoryKey = 23;
constexpr int kLanternLookText = 31; // the message the lantern's script shows when it is looked at
constexpr int kMenuTicks = 15, kPlayTicks = 5; // ticks a frame in the menus and in play

} // namespace

GameState captureGameState() {
    GameState s;
    s.floor = currentFloor, s.room = currentRoom, s.camera = currentCamera;
    const int16_t heroSlot = worldObjects.empty() ? int16_t(-1) : worldObjects[0].actorIndex;
    if (heroSlot >= 0) {
        const Actor& hero = actors[heroSlot];
        s.heroRoom = hero.room, s.heroX = hero.roomX, s.heroY = hero.roomY, s.heroZ = hero.roomZ, s.heroBeta = hero.beta;
    }
    s.lanternFlags = worldObjects.size() > 1 ? worldObjects[1].foundFlag : 0;
    s.inHand = inHand[currentInventory];
    s.inventory.assign(inventories[currentInventory], inventories[currentInventory] + inventoryCounts[currentInventory]);
    if (vars)
        s.vars.assign(vars, vars + varsSize / 2);
    s.constants = CVars;
    return s;
}

std::ostream& operator<<(std::ostream& out, const GameState& s) {
    out << "floor " << s.floor << " room " << s.room << " camera " << s.camera << ", hero in room " << s.heroRoom << " at ("
        << s.heroX << ", " << s.heroY << ", " << s.heroZ << ") heading " << s.heroBeta << ", lantern flags " << s.lanternFlags
        << ", in hand " << s.inHand << ", inventory";
    for (int16_t object : s.inventory)
        out << ' ' << object;
    out << ", vars";
    for (int16_t v : s.vars)
        out << ' ' << v;
    out << ", constants";
    for (int16_t v : s.constants)
        out << ' ' << v;
    return out;
}

const char* DemoScript::phaseName(Phase phase) {
    static const char* const names[] = {"title",     "menu",       "hero choice", "hero text", "opening",     "play",
                                        "turn left", "turn right", "run",         "walk",      "second room", "found",
                                        "inventory", "save",       "walk back",   "load",      "loaded",      "done"};
    return names[phase];
}

const Actor* DemoScript::hero() const {
    const int16_t slot = worldObjects.empty() ? int16_t(-1) : worldObjects[0].actorIndex;
    return slot >= 0 && slot < kActorSlots ? &actors[slot] : nullptr;
}

void DemoScript::next(Phase p) {
    if (phase >= lastPhase || p == done)
        stop();
    else
        phase = p;
    inPhase = 0;
}

void DemoScript::stop() {
    endedIn = phase;
    phase = done;
}

// Key k held for two frames from frame `at` of the phase, released for two more; true after.
bool DemoScript::pressAt(int at, uint8_t k) {
    key = inPhase >= at && inPhase < at + 2 ? k : 0;
    return inPhase >= at + 4;
}

bool DemoScript::pressesDone(const std::vector<Press>& presses) {
    key = JoyD = 0;
    for (const Press& p : presses)
        if (inPhase >= p.at && inPhase < p.at + 2)
            key = p.key, JoyD = p.joyD;
    return inPhase >= presses.back().at + 4;
}

// Esc opens the pause menu on its first entry; down to the entry, Enter; on the slot screen down
// to the slot and Enter once its first 15 frames are over.
std::vector<DemoScript::Press> DemoScript::slotPresses(int pauseEntry) const {
    std::vector<Press> presses = {{1, kEsc, 0}};
    int at = 10;
    for (int i = 0; i < pauseEntry; ++i, at += 6)
        presses.push_back({at, 0, kDown});
    presses.push_back({at, kEnter, 0});
    at += 8;
    for (int i = 0; i < slot; ++i, at += 6)
        presses.push_back({at, 0, kDown});
    presses.push_back({std::max(at, 44), kEnter, 0});
    return presses;
}

// A phase that waits for the game to show something: it begins (its frame 1) once it does, and
// the frames before are not counted, up to a limit.
void DemoScript::waitFor(const char* what) {
    inPhase = 0;
    if (++waited > waitLimit) {
        timedOut = what;
        stop();
    }
}

bool DemoScript::giveUp(int limit, const char* what) {
    if (inPhase < limit && hero())
        return false;
    timedOut = what;
    stop();
    return true;
}

// The hero's place on the screen in the frame last drawn, on the way from the first room to the lantern.
void DemoScript::watchHero() {
    const Actor* a = hero();
    if (!a || inPhase < 2 || (phase != run && phase != walk && phase != secondRoom))
        return;
    const bool seen = a->screenX1 >= 0 && a->screenX2 - a->screenX1 >= kHeroSeenWidth &&
                      a->screenY2 - a->screenY1 >= kHeroSeenHeight;
    if (seen)
        ++heroSeenFrames;
    else if (heroUnseenFrames++ == 0)
        heroFirstUnseen = std::string(phaseName(phase)) + " frame " + std::to_string(inPhase);
}

int DemoScript::step() {
    ++inPhase;
    captureAt = -1;
    JoyD = Click = 0;
    watchHero();
    switch (phase) {
    case title: // the fade-in, a moment, then Enter
        if (pressAt(menuFrames / 2, kEnter))
            next(menu);
        return kMenuTicks;
    case menu: // "New game" is the first entry
        if (pressAt(menuFrames, kEnter))
            next(heroChoice);
        return kMenuTicks;
    case heroChoice: // the left hero is framed first
        if (pressesDone({{menuFrames / 2, 0, uint8_t(rightHero ? kRight : 0)}, {menuFrames, kEnter, 0}}))
            next(heroText);
        return kMenuTicks;
    case heroText: // its description; Enter takes that hero
        if (pressAt(menuFrames, kEnter))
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
        if (inPhase == firstRoomFrames)
            next(turnLeft);
        return kPlayTicks;
    case turnLeft: // a quarter turn each way
    case turnRight:
        if (giveUp(100, "the hero"))
            return kPlayTicks;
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
        if (giveUp(100, "the hero"))
            return kPlayTicks;
        JoyD = inPhase <= 8 ? kForward | kRun : 0;
        sawRunAnimation |= hero()->anim == 2;
        if (inPhase == 12)
            next(walk);
        return kPlayTicks;
    case walk: // then walking, through the door
        if (giveUp(300, "the door"))
            return kPlayTicks;
        JoyD = kForward;
        sawWalkAnimation |= hero()->anim == 1;
        if (currentRoom == 1) {
            heroRoomAtDoor = hero()->room;
            next(secondRoom);
        }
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
    case inventory: // open the inventory, see the lantern, leave it; open it again and look at the lantern
        if (inPhase == 16)
            captureAt = 2;
        if (inPhase == 8 || inPhase == 9 || inPhase == 30 || inPhase == 31)
            key = kInventoryKey;
        else if (inPhase == 20) {
            lanternHeldSeen = worldObjects.size() > 1 && (worldObjects[1].foundFlag & 0x8000) != 0;
            key = kEsc;
        } else if (inPhase == 21)
            key = kEsc;
        else if (inPhase == 40 || inPhase == 41 || inPhase == 48 || inPhase == 49) // the list, then its action
            key = kEnter;
        else
            key = 0;
        if (inPhase > 50 && !lookedAt)
            for (const MessageSlot& slot : messageSlots)
                lookedAt = lookedAt || (slot.entry && slot.entry == findTextEntry(kLanternLookText));
        if (inPhase == 60)
            next(save);
        return kPlayTicks;
    case save: { // the pause menu's second entry, the slot, then Esc back to the game
        if (inPhase == 1)
            whenSaved = captureGameState();
        std::vector<Press> presses = slotPresses(pauseSave);
        if (inPhase == presses.back().at - 1) // the slot screen, the slot chosen
            captureAt = kSlotScreenCapture;
        presses.push_back({presses.back().at + 12, kEsc, 0});
        if (pressesDone(presses) && !menuScreenOpen)
            next(walkBack);
        giveUp(200, "the end of the pause menu");
        return kPlayTicks;
    }
    case walkBack: // a half turn, back through the door, a few steps into the first room
        if (giveUp(300, "the way back"))
            return kPlayTicks;
        if (currentRoom == 1)
            JoyD = hero()->beta == 256 ? kForward : kRight; // right turns by 64 a step: west is reached exactly
        else if (++stepsBack <= 6)                          // six frames on into the first room, six standing still
            JoyD = kForward;
        if (stepsBack == 12) {
            afterWalkingBack = captureGameState();
            next(load);
        }
        return kPlayTicks;
    case load: // the pause menu's third entry, the same slot
        if (pressesDone(slotPresses(pauseLoad)))
            next(loaded);
        return kPlayTicks;
    case loaded:
        key = JoyD = 0;
        if (inPhase == 1)
            whenLoaded = captureGameState();
        if (inPhase == 10)
            next(done);
        return kPlayTicks;
    case done: key = JoyD = 0; return 0;
    }
    return 0;
}

void copyDemoData(const std::filesystem::path& folder) {
    for (const auto& file : std::filesystem::directory_iterator(ZEMBRA_DEMO_DIR))
        if (file.path().extension() == ".PAK" || file.path().extension() == ".OBR")
            std::filesystem::copy_file(file.path(), folder / file.path().filename());
}

namespace {

// The frame's end as the program has it (batches, then the text layer), and the picture of the
// frame that the script marks, read back once the frame is drawn.
GameViewTarget* target = nullptr;
const int* captureAt = nullptr;           // the player's mark of the frame to keep
std::function<bool()> effectsOn = nullptr; // whether the program's post effects are on by now
DemoRun* run = nullptr;
uint32_t pictureReady[DemoRun::kPictureCount] = {};
std::vector<uint8_t> lastBackground; // the last picture sent to the background

void (*programBackgroundCopy)(const uint8_t*) = nullptr; // the program's own hook, called on

void recordBackground(const uint8_t* picture) {
    lastBackground.assign(picture, picture + 320 * 200);
    if (programBackgroundCopy)
        programBackgroundCopy(picture);
}

void closeTestFrame() {
    flushPrimitiveBatches();
    drawTextsView();
    // Once the pictures of the scene are taken the program's post effects come on: a save's preview
    // is the snapshot of their scene, as in the program.
    if (effectsOn && effectsOn() && !hasScreenEffects())
        startScreenEffects(320, 200);
    if (captureAt && *captureAt == DemoScript::kSlotScreenCapture) {
        run->slotScreen = lastBackground;
    } else if (captureAt && *captureAt >= 0) {
        std::vector<uint8_t>& picture = run->pictures[*captureAt];
        picture.assign(320 * 200 * 4, 0);
        pictureReady[*captureAt] = gpu::readTexture(target->colour, picture.data());
    }
}

// The program's frame with the test's end of the game view in place of its own.
uint32_t drawTestFrame(FrameTurn turn) {
    if (turn != FrameTurn::Open) {
        closeTestFrame();
        endDisplayFrame();
    }
    const uint32_t ticks = handOverFrame(turn);
    if (turn != FrameTurn::Close) {
        beginDisplayFrame();
        beginGameView();
    }
    return ticks;
}

void recordQuit() { quitRequested.store(true); }

} // namespace

DemoRun playDemo(DemoScript& play, bool captureLog) {
    const auto afterPictures = [&play] {
        return play.phase > DemoScript::inventory || (play.phase == DemoScript::inventory && play.inPhase > 16);
    };
    return playRoutine([&play] { return play.step(); }, &play.captureAt, afterPictures, runVeld1Game, captureLog);
}

DemoRun playRoutine(std::function<int()> step, const int* capture, std::function<bool()> effects, void (*startRoutine)(),
                    bool captureLog) {
    DemoRun result;
    forgetWindowsEditionCameras(); // a play starts as the program does: no table of another data set
    loadOptionsFile(); // none in the copy: the defaults
    options.frameLimit = 0; // the test's frames are not paced
    const StartRoutineCalls savedCalls = startRoutineCalls;
    startRoutineCalls.quit = recordQuit;
    const std::string savedSaves = savesFolder;
    savesFolder = "Saves/";

    GameViewTarget view;
    resetRenderBackendForTests();
    resetCustomPicturesForTests(); // their textures were the last play's renderer's
    if (!view.open()) {
        result.log = "[TEST] no offscreen view: " + view.gl.error + "\n";
        return result;
    }
    windowView.pixelWidth = windowView.pixelHeight = 0; // the frame start keeps the 320 x 200 view
    viewport = {0, 0, 320, 200};
    backBufferSize = {320, 200};
    target = &view;
    captureAt = capture;
    effectsOn = std::move(effects);
    run = &result;
    std::fill(std::begin(pictureReady), std::end(pictureReady), 0u);
    drawFrameHook = drawTestFrame;
    programBackgroundCopy = backgroundCopyHook;
    backgroundCopyHook = recordBackground;

    std::optional<LogCapture> log;
    if (captureLog)
        log.emplace();
    result.frames = playStartRoutine(std::move(step), startRoutine);
    for (int i = 0; i < 4; ++i) // the pictures' read-backs complete
        gpu::frame();
    if (log)
        result.log = log->text();
    drawFrameHook = nullptr;
    backgroundCopyHook = nullptr;
    programBackgroundCopy = nullptr;
    target = nullptr;
    captureAt = nullptr;
    effectsOn = nullptr;
    run = nullptr;
    resetSnapshotForTests();
    shutdownAdlib();
    startRoutineCalls = savedCalls;
    savesFolder = savedSaves;
    for (std::vector<uint8_t>& picture : result.pictures) {
        if (gpu::getStats().frameNumber < pictureReady[&picture - result.pictures])
            picture.clear();
        if (!picture.empty() && gpu::getCaps()->originBottomLeft) { // top row first
            std::vector<uint8_t> upright(picture.size());
            for (int y = 0; y < 200; ++y)
                std::memcpy(&upright[size_t(y) * 1280], &picture[size_t(199 - y) * 1280], 1280);
            picture = upright;
        }
    }
    view.gl.close();
    resetRenderBackendForTests();
    resetCustomPicturesForTests();
    return result;
}
