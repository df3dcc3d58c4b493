// The second game's start routine: its intro once per run, then the main menu.
#include "frontend/frontend.h"
#include "frontend/startRoutines.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/world.h"

uint8_t* veld2InventorySprites = nullptr;
int32_t veld2InventorySpritesSize = 0;

void runVeld2Game() {
    messageLineHeight = 14;
    if (!veld2InventorySprites)
        veld2InventorySprites = loadPak("OBR_RESS", 18, &veld2InventorySpritesSize);
    startGame(8, 0, 0);
    while (!isQuitRequested()) {
        switch (runMainMenu()) {
        case 0: startGame(8, 7, 1); break;
        case 1: playSavedGame(); break;
        case 2: quitFromMenu(); break;
        default: break; // a time-out shows the menu again, not the intro
        }
    }
}
