// Stand-ins for the games' start routines until the front end is built: each says so and returns,
// which ends the game thread with result 0; no introduction plays.
#include "frontend/frontend.h"

#include <cstdio>

static void startRoutineNotBuilt(const char* game) {
    std::printf("[MAIN] The start routine of %s is not built yet: nothing to play\n", game);
}

void runVeld1Game() { startRoutineNotBuilt("Veldrake"); }
void runPimbGame() { startRoutineNotBuilt("Pimbleroth"); }
void runVeld2Game() { startRoutineNotBuilt("Veldrake 2"); }
void runVeld3Game() { startRoutineNotBuilt("Veldrake 3"); }
void runOrvaneGame() { startRoutineNotBuilt("Orvane"); }

bool introRunning = false;
