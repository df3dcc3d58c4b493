// The game loop: one pass a frame takes the input, opens the screens that keys ask for, steps every
// actor's animation and action, runs the scripts, carries out floor and room changes, picks the
// camera, draws the frame and keeps sound and music going.
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/animation.h"
#include "world/animationActions.h"
#include "world/collision.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/life/lifeInterpreter.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

uint8_t frameKey = 0;
uint8_t frameJoyD = 0;
uint8_t frameClick = 0;

namespace {

constexpr uint8_t kKeyPause = kKeyCancel;
constexpr int32_t kActionButton = 0x2000;
constexpr uint64_t kCursorIdleMs = 2000;
constexpr int32_t kMusicFadeTicks = 180;

bool sceneActive = false;
bool newRoomDark = false;

struct CursorState {
    int x = -10000, y = -10000;
    uint64_t movedAt = 0;
    bool hidden = false;
};
CursorState cursor;

// The rocking horse that the first game hides in the one view whose picture already shows it: its
// world object, which keeps it through room and floor changes that free its actor slot, and its body.
struct HiddenHorse {
    int object = -1;
    int16_t body = -1;
};
HiddenHorse hiddenHorse;

bool usesWorldObject(const Actor& a) { return a.worldObjectIndex >= 0; }

void setCurrentActor(int slot) {
    currentActorIndex = slot;
    currentActor = &actors[slot];
}

void noteMouseMove(int x, int y) {
    cursor.x = x, cursor.y = y;
    cursor.movedAt = getMillisecondTicks();
    if (cursor.hidden) {
        cursor.hidden = false;
        showMouseCursor(true);
    }
}

void updateCursor() {
    if (isGamepadActive())
        return;
    int x = 0, y = 0;
    getMousePosition(&x, &y);
    if (x != cursor.x || y != cursor.y)
        noteMouseMove(x, y);
    else if (!cursor.hidden && getMillisecondTicks() - cursor.movedAt >= kCursorIdleMs) {
        cursor.hidden = true;
        showMouseCursor(false);
    }
}

// A screen opens over the scene: the cursor shows at once.
void showCursorForScreen() {
    int x = 0, y = 0;
    getMousePosition(&x, &y);
    noteMouseMove(x, y);
    if (!isMouseCursorShown())
        showMouseCursor(true);
}

// Waits frame by frame while the condition holds (never past the program's end).
template <typename Condition> void waitWhile(Condition held) {
    while (held() && !isQuitRequested())
        waitNextFrame();
}

// The pause menu (or the fifth game's menu) over the frozen game; false ends a demonstration. Its
// quit and a game it loaded set leftByMenu; a loaded game is played.
bool openPauseMenu(int& interactive, uint32_t& passCount, bool& leftByMenu) {
    if (!interactive && (gameId == VELD2 || gameId == VELD3)) {
        waitWhile([] { return key == kKeyPause; });
        return false;
    }
    readSnapshot();
    waitWhile([] { return key == kKeyPause; });
    showCursorForScreen();
    std::printf("[MLOOP] Pause menu opened\n");
    const uint64_t openedAt = getMillisecondTicks();
    const bool menuWasOpen = menuScreenOpen;
    menuScreenOpen = true; // its fades are the menu's, and no custom background shows through it
    PauseMenuEnd end = PauseMenuEnd::resumed;
    if (gameId == ORVANE)
        runOrvaneGameMenu();
    else
        end = runPauseMenu();
    menuScreenOpen = menuWasOpen;
    std::printf("[MLOOP] Pause menu closed after %llu ms\n", (unsigned long long)(getMillisecondTicks() - openedAt));
    waitWhile([] { return key == kKeyPause || key == kKeyConfirm || Click != 0; });
    frameKey = key;
    frameJoyD = JoyD;
    frameClick = 0;
    if (gameOver) // the player chose to quit (or, in the fifth game, to start anew)
        std::printf("[MLOOP] The pause menu ended the game\n");
    else
        std::printf("[MLOOP] Back to the game after the pause menu\n");
    if (end != PauseMenuEnd::resumed)
        leftByMenu = true;
    if (end == PauseMenuEnd::loaded && !interactive) {
        interactive = 1; // the player plays the game loaded, even from a demonstration
        std::printf("[MLOOP] The loaded game is played\n");
    }
    passCount = 0;
    return true;
}

// Step 9 a and b: the per-frame collision values, then every actor's animation and action.
void stepActors() {
    for (Actor& a : actors) {
        if (!usesWorldObject(a))
            continue;
        a.colBy = a.hitBy = a.hit = a.hardDec = a.hardCol = -1;
        if (gameId == ORVANE)
            a.hardMat = 255;
    }
    for (int slot = 0; slot < kActorSlots; ++slot) {
        Actor& a = actors[slot];
        if (!usesWorldObject(a))
            continue;
        setCurrentActor(slot);
        const uint16_t flags = a.flags;
        if (gameId >= VELD2 && (flags & kActorHybrid))
            advanceHybridFrame();
        else if (flags & kActorAnimated)
            updateAnimation();
        if (flags & kActorSceneZones)
            checkStageZones();
        if (a.animActionType != 0)
            updateAnimAction();
    }
}

bool lifeRunsInThisGame(const Actor& a) {
    if (gameId <= PIMB)
        return a.lifeMode != -1;
    return (a.lifeMode & 3) != 0 && (a.lifeMode & 4) == 0;
}

// Step 9 c and d: every actor's script (the second game's idle actors only every 6 ticks).
void runLives() {
    bool fullPass = true;
    if (gameId == VELD2) {
        fullPass = isFullLifePass();
        recordLifeThrottleEvents();
    }
    for (int slot = 0; slot < kActorSlots && !changeFloorRequested; ++slot) {
        Actor& a = actors[slot];
        if (!usesWorldObject(a) || a.life == -1 || !lifeRunsInThisGame(a))
            continue;
        if (gameId == VELD2) {
            const bool busy = slot == cameraTargetActor || ((a.flags & kActorAnimated) && (a.endFrame || a.endAnim)) ||
                              a.hitBy != -1 || a.hit != -1;
            if (!fullPass && !busy)
                continue;
        }
        setCurrentActor(slot);
        if (gameId == VELD2)
            runThrottledLife(slot);
        else
            processLife(a.life, false);
        watchPlayerLife();
        applyInfiniteLife();
    }
}

// Step 10: floor and room changes that the pass asked for. A room outside the floor is refused
// (and logged) once by ChangeSalle, which drops the request.
void carryOutChanges() {
    newRoomDark = false;
    if (changeFloorRequested)
        loadFloor(newFloor);
    if (!changeRoomRequested)
        return;
    const bool known = findRoom(newRoom) != nullptr;
    ChangeSalle(newRoom);
    if (!known)
        return;
    setupCamera();
    const int32_t keyOfRoom = int32_t(currentFloor) * 1000 + currentRoom;
    newRoomDark = std::find(darkRooms.begin(), darkRooms.end(), keyOfRoom) != darkRooms.end();
}

// Step 11: the camera choice, and the hybrid actors' scripts that see the chosen camera.
void runHybridLives() {
    for (int slot = 0; slot < kActorSlots && !changeFloorRequested; ++slot) {
        Actor& a = actors[slot];
        if (!usesWorldObject(a) || a.life == -1 || !(a.flags & kActorHybrid) || (a.lifeMode & 3) == 0 || (a.lifeMode & 4))
            continue;
        setCurrentActor(slot);
        processLife(a.life, false);
    }
}

int floorCameraOfView() {
    if (currentCamera < 0 || size_t(currentCamera) >= roomCameras.size() || !roomCameras[size_t(currentCamera)])
        return -1;
    return int(roomCameras[size_t(currentCamera)] - floorCameras.data());
}

bool isRockingHorse(const Actor& a) {
    if (a.worldObjectIndex < 0 || size_t(a.worldObjectIndex) >= worldObjects.size())
        return false;
    const TextEntry* name = findTextEntry(worldObjects[size_t(a.worldObjectIndex)].foundName);
    return name && name->text && equalsNoCase(name->text, "ROCKING HORSE");
}

// Step 13: the first floor's camera 3 shows the rocking horse in its picture; the object is hidden
// there and comes back in every other view.
void updateHiddenHorse() {
    if (currentFloor == 0 && floorCameraOfView() == 3) {
        if (hiddenHorse.object != -1)
            return;
        for (int slot = 0; slot < kActorSlots; ++slot) {
            Actor& a = actors[slot];
            if (a.body == -1 || !isRockingHorse(a))
                continue;
            hiddenHorse = {a.worldObjectIndex, a.body};
            a.body = -1;
            return;
        }
        return;
    }
    showHiddenHorse();
}

// Step 16: the music queue; a music asked for during a fade starts once the fade is over.
void updateMusicQueue() {
    if (currentMusic == -1)
        return;
    if (currentMusic == -2) {
        if (getElapsedTicks(musicFadeChrono) <= kMusicFadeTicks)
            return;
        // Also for -1 (a fade to silence): the request stops the CD track or the fifth game's
        // song, which the fade of the AdLib driver does not reach.
        playMusic(queuedMusic);
        queuedMusic = -1;
        return;
    }
    if (isMusicFinished()) {
        currentMusic = -1;
        if (queuedMusic != -1) {
            playMusic(queuedMusic);
            queuedMusic = -1;
        }
    }
}

void endLoop() {
    LM_WATER = 0;
    shakeAmplitude = 0;
    stopShake();
    sceneActive = false;
    stopAllSamples();
    if (gameId == VELD3)
        stopMusic();
}

} // namespace

bool gameSceneActive() { return sceneActive; }

void showHiddenHorse() {
    const int object = hiddenHorse.object;
    if (object >= 0 && size_t(object) < worldObjects.size()) {
        // Its actor's body while it has one, else the body its world object keeps for the next.
        WorldObject& o = worldObjects[size_t(object)];
        const int slot = o.actorIndex;
        const bool active = slot >= 0 && slot < kActorSlots && actors[slot].worldObjectIndex == object;
        int16_t& body = active ? actors[slot].body : o.body;
        if (body == -1) // a script that gave it another body meanwhile keeps that one
            body = hiddenHorse.body;
    }
    hiddenHorse = {};
}

void forgetHiddenHorse() { hiddenHorse = {}; }

bool isNewRoomDark() { return newRoomDark; }

bool enterGameAt(int floor, int room) {
    if (!loadGameData()) {
        std::printf("[MLOOP] The game data could not be loaded; the game does not start\n");
        return false;
    }
    resetGameState();
    resetSaveExtras();
    clearLifeThrottle();
    loadFloor(floor);
    currentCamera = -1;
    ChangeSalle(room);
    newCamera = 0;
    needCameraRefresh = 2;
    setupCamera();
    return true;
}

bool startGameAt(int floor, int room, int interactive) { return !enterGameAt(floor, room) || mainLoop(interactive); }

bool mainLoop(int interactive) {
    sceneActive = true;
    bool leftByMenu = false;
    for (uint32_t passCount = 1;; ++passCount) {
        JobSystem::instance().runCompletions();
        waitNextFrame();
        if (isQuitRequested())
            break;
        updateCursor();
        frameKey = key;
        frameJoyD = JoyD;
        frameClick = Click;
        updateModernStick();

        if (frameKey == kKeyPause && !openPauseMenu(interactive, passCount, leftByMenu))
            break;
        if (frameKey == kKeyConfirm || frameKey == kKeyInventory) {
            if (!interactive)
                break;
            if (inventoryEnabled) {
                showCursorForScreen();
                std::printf("[MLOOP] Inventory opened by key 0x%02X, frame %u of play\n", unsigned(frameKey), passCount);
                runInventory();
                while ((key == kKeyInventory || key == kKeyPause || key == kKeyConfirm) && !isQuitRequested()) {
                    waitNextFrame();
                    frameKey = key;
                }
            }
        }
        if (frameKey == kKeyMap && gameId == VELD3 && interactive && inventoryEnabled && hasCVar(15) &&
            CVars[size_t(findCVarIndex(15))] == 0)
            showMap();
        if (frameClick) {
            if (!interactive)
                break;
            currentAction = kActionButton;
        } else {
            currentAction = 0;
        }

        processFoundLife(inHand[currentInventory]);

        if (!changeFloorRequested) {
            stepActors();
            runLives();
            if (gameOver)
                break;
        }

        carryOutChanges();

        chooseCamera();
        const int16_t shownCamera = currentCamera;
        currentCamera = int16_t(newCamera);
        runHybridLives();
        currentCamera = shownCamera;
        if (gameOver)
            break;

        if (needCameraRefresh)
            setupCamera();
        updateActorsInRoom();
        updateHiddenHorse();

        buildVisibleActorList();
        sortDrawList();
        updateCameraAnimations();
        updateShake();
        drawScene(redrawMode);

        checkRepeatSample();
        startQueuedSample();
        updateMusicQueue();
    }
    endLoop();
    return !leftByMenu;
}
