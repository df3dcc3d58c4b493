// The third game's start routine: its intro, then the main menu; a menu left alone plays the intro
// again.
#include "frontend/frontend.h"
#include "frontend/startRoutines.h"

#include "platform/platform.h"
#include "world/world.h"

bool introRunning = false;

void runVeld3Game() {
    messageLineHeight = 14;
    while (!isQuitRequested()) {
        introRunning = true;
        startGame(1, 0, 0);
        introRunning = false;
        for (bool replayIntro = false; !replayIntro && !isQuitRequested();) {
            switch (runMainMenu()) {
            case 0: startGame(0, 12, 1); break;
            case 1: playSavedGame(); break;
            case 2: quitFromMenu(); break;
            case -1: replayIntro = true; break;
            default: break;
            }
        }
    }
}
