// The fifth game's start routine and its in-game menu: the opening videos, then the main menu until
// the player quits; in game, cancel opens the same menu over the frozen game.
#include "frontend/orvaneScreens.h"

#include "audio/audio.h"
#include "frontend/menuInput.h"
#include "frontend/startRoutines.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

// Two loops run the same main menu, one from the start routine and one over a paused game, and act
// on the row it returns. They are linked by these two flags: the in-game menu cannot start a game
// or leave the program's loop itself, so it sets a flag together with gameOver, and the start
// routine's loop checks the flags once the game has returned to it.
bool orvaneNewGameRequested = false;
bool orvaneQuitRequested = false;

namespace {

void startNewGame() {
    fadeOutScreen(16, 0);
    stopSequenceSamples();
    startGame(0, 5, 1);
}

// Expects the save menu to have loaded the state already, so it goes straight to the camera and
// main loop without startGame.
void playLoadedGame() {
    stopSequenceSamples();
    needCameraRefresh = 2;
    startRoutineCalls.setupCamera();
    std::printf("[MAIN] Start routine: a loaded game\n");
    startRoutineCalls.mainLoop(1);
}

} // namespace

void runOrvaneGame() {
    messageLineHeight = 14;
    orvaneNewGameRequested = orvaneQuitRequested = false;
    orvaneScreenCalls.playVideo(0);
    orvaneScreenCalls.playVideo(1);
    while (!orvaneQuitRequested && !isQuitRequested()) {
        if (orvaneNewGameRequested) {
            // Cleared before the game starts, so that a request made during that game survives for
            // the next turn of the loop.
            orvaneNewGameRequested = false;
            startNewGame();
            continue;
        }
        const int choice = runOrvaneMainMenu(0);
        orvaneNewGameRequested = false;
        switch (choice) {
        case 0: startNewGame(); break;
        case 2:
            if (runOrvaneSaveMenu(false))
                playLoadedGame();
            break;
        case 3: runOrvaneSoundFontMenu(); break;
        case 4: runOrvaneVolumeMenu(); break;
        case 5: orvaneScreenCalls.playVideo(1); break;
        case 6: runOrvaneDifficultyMenu(); break;
        case 7: fadeOutScreen(16, 0); return;
        default: // "save" has nothing to save at the start
            break;
        }
    }
}

void runOrvaneGameMenu() {
    const MenuScreenDepth depth;
    cancelSnapshot();
    freezeGameClock();
    uint8_t keptPalette[768];
    // The menus put their own palettes into use, so the game's is kept for the way back.
    std::memcpy(keptPalette, currentPalette, sizeof keptPalette);
    pauseSequenceSamples(true);

    bool loaded = false;
    for (bool close = false; !close && !isQuitRequested();) {
        switch (runOrvaneMainMenu(1)) {
        case -1: close = true; break;
        case 0:
            orvaneNewGameRequested = true;
            gameOver = 1;
            close = true;
            break;
        case 1:
            finishSnapshotRead();
            // The save's thumbnail is matched to the palette in use, so the game's palette has to
            // be back before anything is saved.
            std::memcpy(currentPalette, keptPalette, sizeof keptPalette);
            close = runOrvaneSaveMenu(true);
            break;
        // A load that was cancelled or failed returns to the menu.
        case 2: close = loaded = runOrvaneSaveMenu(false); break;
        case 3: runOrvaneSoundFontMenu(); break;
        case 4: runOrvaneVolumeMenu(); break;
        case 5: orvaneScreenCalls.playVideo(1); break;
        case 6: runOrvaneDifficultyMenu(); break;
        case 7:
            orvaneQuitRequested = true;
            gameOver = 1;
            close = true;
            break;
        default: break;
        }
    }

    // After a load the kept palette belongs to the game just left and is not restored; otherwise
    // it is, and the paused samples resume only if the game goes on.
    if (loaded) {
        stopSequenceSamples();
    } else {
        std::memcpy(currentPalette, keptPalette, sizeof keptPalette);
        applyPalette(currentPalette);
        if (gameOver == 0)
            pauseSequenceSamples(false);
        else
            stopSequenceSamples();
    }
    requestSnapshot();
    unfreezeGameClock();
    needCameraRefresh = 2;
    waitOrvaneRelease(false);
}
