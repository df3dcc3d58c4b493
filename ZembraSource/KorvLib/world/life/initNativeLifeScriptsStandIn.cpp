// Stand-in for the set-up of the native scripts until it is built (replaced by the registry's
// rebuild after each game-data load): no native script, every script is interpreted.
#include "world/world.h"

void initNativeLifeScripts() {}
