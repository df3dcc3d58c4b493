// Stand-in for the inventory screen until the front end's inventory is built (it replaces this
// file): the request is logged and play goes on.
#include "world/world.h"

#include <cstdio>

void runInventory() { std::printf("[INV] runInventory: no inventory screen yet\n"); }
