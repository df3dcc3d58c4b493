// Stand-in for the per-game corrections until adjustHitForceForDifficulty is built (it replaces
// this file): every difficulty hits with the force the script gave.
#include "world/world.h"

int adjustHitForceForDifficulty(Actor&, int force) { return force; }
