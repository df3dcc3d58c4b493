// Stand-in for the per-game corrections until scaleHitForce is built with the difficulty settings
// (it replaces this file): every difficulty hits with the force the script gave.
#include "world/world.h"

int scaleHitForce(int force) { return force; }
