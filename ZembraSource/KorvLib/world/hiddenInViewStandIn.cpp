// Stand-in for the per-game corrections until isActorHiddenInView is built (it replaces this file):
// every actor the draw list holds is drawn.
#include "world/world.h"

bool isActorHiddenInView(const Actor&) { return false; }
