// What the start routines share: how they start a game, the load path of the main menus, the quit,
// and the menus' line height.
#include "frontend/startRoutines.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/menuInput.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>

// Start routines reach the game through startRoutineCalls, a table of function pointers, so a
// replaced entry changes what they run. A new game goes through startGame; a loaded one does not,
// since the load comes first, then the camera is set up and the main loop entered directly.
int32_t menuLineHeight = 16;

[[noreturn]] static void quitTheGame() { quitGame(); }

StartRoutineCalls startRoutineCalls = {startGameAt, loadGameFromSlot, setupCamera, mainLoop, quitTheGame};

bool startGame(int floor, int room, int mode) {
    std::printf("[MAIN] Start routine: floor %d room %d, %s\n", floor, room, mode == 1 ? "play" : "not interactive");
    return startRoutineCalls.startGameAt(floor, room, mode);
}

void playSavedGame() {
    if (startRoutineCalls.loadGameFromSlot(false) == 0)
        return;
    waitForMenuInputRelease();
    updateShake();
    needCameraRefresh = 2;
    startRoutineCalls.setupCamera();
    std::printf("[MAIN] Start routine: a loaded game\n");
    startRoutineCalls.mainLoop(1);
    fadeOutScreen(8, 0);
}

void quitFromMenu() {
    std::printf("[MAIN] Start routine: quit\n");
    startRoutineCalls.quit();
}

int gameConstant(int id) { return hasCVar(id) ? CVars[size_t(findCVarIndex(id))] : 0; }

void setGameConstant(int id, int value) {
    // The check comes first because the found index goes straight into the array; an id the game
    // lacks leaves CVars untouched.
    if (hasCVar(id))
        CVars[size_t(findCVarIndex(id))] = int16_t(value);
}
