// Stand-in for the save slot screen and its flows until they are built (replaced by the slot
// screen): no slot is chosen, nothing is saved or loaded.
#include "frontend/frontend.h"

#include <cstdio>

int32_t runSaveSlotScreen(int32_t) { return -1; }

int32_t saveGameToSlot() {
    std::printf("[MENU] Saving a game is not built yet\n");
    return 0;
}

int32_t loadGameFromSlot(bool inGame) {
    std::printf("[MENU] Loading a saved game is not built yet (%s)\n", inGame ? "in game" : "from the menu");
    return 0;
}
