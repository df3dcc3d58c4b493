// Stand-in for the save reader and writer until they are built (replaced by the saves of the first
// four games): nothing is written or read.
#include "frontend/frontend.h"

bool saveGame(int32_t) { return false; }
bool loadGame(int32_t) { return false; }
bool slotLanguageMatches(int32_t) { return true; }
void resetSaveExtras() {}
