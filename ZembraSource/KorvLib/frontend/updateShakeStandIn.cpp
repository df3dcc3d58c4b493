// Stand-in for the per-frame shake step until the screen shake is built (replaced by the shake's
// random offsets): the screen stays still.
#include "frontend/frontend.h"

void updateShake() { shakeOffsetX = shakeOffsetY = 0; }
