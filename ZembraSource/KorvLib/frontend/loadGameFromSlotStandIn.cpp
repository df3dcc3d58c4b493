// Stand-in for loading a game from the slot screen until saves are built (replaced by the save
// slot screen and the save reader): no save is chosen.
#include "frontend/frontend.h"

#include <cstdio>

int32_t loadGameFromSlot(bool inGame) {
    std::printf("[MENU] Loading a saved game is not built yet (%s)\n", inGame ? "in game" : "from the menu");
    return 0;
}
