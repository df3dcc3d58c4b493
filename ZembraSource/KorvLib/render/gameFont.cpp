// Stand-in until the game font is in: no font is loaded, so every text measures 0 pixels.
#include "render/render.h"

int32_t measureTextWidth(const char*) { return 0; }
