// Stand-ins for the parts of the world that come later (scripts, the game loop's throttle, the
// fifth game's pursuit ways). Each is weak: the real definition takes its place when it is linked.
#include "world/worldNeighbours.h"

#include <cstdio>

#define STAND_IN __attribute__((weak))

// No native scripts yet: every script is interpreted.
STAND_IN void initNativeLifeScripts() {}
// No interpreter yet: the found life of a taken object does not run.
STAND_IN void processFoundLife(int object) { std::printf("[OBJ] Found life of object %d not run (no interpreter)\n", object); }
STAND_IN void resetLifeThrottleEvents(int, bool) {}
// No pursuit ways: the chasers of the fifth game stand still.
STAND_IN void loadPursuitWays(int) {}
