// Temporary: constants addressed by their position until the per-game tables arrive.
#include "world/gameConstantsStandIn.h"

std::vector<int16_t> CVars;
int32_t findCVarIndex(int32_t id) { return hasCVar(id) ? id : 0; }
bool hasCVar(int32_t id) { return id >= 0 && id < int32_t(CVars.size()); }
