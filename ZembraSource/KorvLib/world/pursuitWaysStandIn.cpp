// Stand-in for the fifth game's pursuit ways until they are built (replaced by the way map
// loader): no way map, so the chasers stand still.
#include "world/world.h"

void loadPursuitWays(int) {}
int findPursuitWay(int, int, int, int, int&, int&) { return 0; }
int findPursuitArea(int, int) { return -1; }
