// Stand-in for the installer of the optional features' hooks: no feature is built yet.
#include "platform/engineHooks.h"

void onGraphicsReady() {}
