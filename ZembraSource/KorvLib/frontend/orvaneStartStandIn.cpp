// Stand-in for the fifth game's start routine until it is built (replaced by its start loop and
// main menu): says so and returns, which ends the game thread with result 0.
#include "frontend/frontend.h"

#include <cstdio>

void runOrvaneGame() { std::printf("[MAIN] The start routine of Orvane is not built yet: nothing to play\n"); }
