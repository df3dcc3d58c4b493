// Stand-in for the registration of the translated scripts (replaced by the translator's generated
// source): no script is translated yet, so none is registered.
#include "world/world.h"

void registerGeneratedNativeLifeScripts() {}
