// Stand-in for the fifth game's save header check until its saves are built (replaced by the save
// reader): every slot reads as empty.
#include "frontend/frontend.h"

bool readOrvaneSaveHeader(int32_t, uint8_t*, uint8_t*) { return false; }
