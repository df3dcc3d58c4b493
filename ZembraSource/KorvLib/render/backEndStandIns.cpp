// Weak definitions: the screen effects' own replace them at link time.
#include "render/backEndStandIns.h"

__attribute__((weak)) float shakeOffsetX = 0.0f;
__attribute__((weak)) float shakeOffsetY = 0.0f;

// No post effects yet: the glass kept for their pass is dropped.
__attribute__((weak)) bool getGlassTargets(uint16_t*, uint16_t*, uint16_t*) { return false; }
