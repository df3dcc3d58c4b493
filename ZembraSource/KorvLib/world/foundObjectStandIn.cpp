// Stand-in for the found-object screen until the inventory's foundObject is built (it replaces
// this file): the offer is logged and the object is not taken.
#include "world/world.h"

#include <cstdio>

int32_t foundObject(int object, int mode) {
    std::printf("[INV] foundObject %d (mode %d): no found-object screen yet\n", object, mode);
    return 0;
}
