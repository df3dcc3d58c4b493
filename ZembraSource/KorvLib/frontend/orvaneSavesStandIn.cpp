// Stand-in for the fifth game's saves until they are built (replaced by the fifth game's save
// reader and writer): nothing is written or read.
#include "frontend/frontend.h"

#include <cstdio>

bool loadOrvaneSave(int32_t slot) {
    std::printf("[MAIN] Save %d: the fifth game's saves cannot be read yet\n", slot);
    return false;
}

bool writeOrvaneSave(int32_t slot) {
    std::printf("[MAIN] Save %d: the fifth game's saves cannot be written yet\n", slot);
    return false;
}

void resetOrvaneGameBlock() {}
