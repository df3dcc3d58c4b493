// Stand-in for the main game loop until it is built (replaced by the loop's passes): says so and
// returns at once, as a game that ended.
#include "world/world.h"

#include <cstdio>

void mainLoop(int interactive) { std::printf("[MLOOP] The main loop (mode %d) is not built yet\n", interactive); }
