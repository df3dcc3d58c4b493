// Stand-in for the fifth game's inventory screen until it is built (replaced by its own screen):
// the request is logged and play goes on.
#include "frontend/frontend.h"

#include <cstdio>

void runOrvaneInventory() { std::printf("[INV] The fifth game's inventory screen is not built yet\n"); }
