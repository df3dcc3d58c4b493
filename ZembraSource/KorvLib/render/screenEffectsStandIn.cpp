// Stand-in for the post effects until they are built (replaced by the post effects' scene target
// and glass copy): there is no scene target, so the glass kept for their pass is dropped.
#include "render/render.h"

bool getGlassTargets(uint16_t*, uint16_t*, uint16_t*) { return false; }
