// Stand-in for starting a game until the main loop is built (replaced by the game's data load,
// its floor and room and the main loop): says what it would start and returns at once.
#include "world/world.h"

#include <cstdio>

void startGameAt(int floor, int room, int mode) {
    std::printf("[MLOOP] The game at floor %d room %d (mode %d) would start here: not built yet\n", floor, room, mode);
}
