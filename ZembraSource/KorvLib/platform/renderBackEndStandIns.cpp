// Stand-ins for the rendering back end's frame steps until it is built: nothing is drawn.
#include "platform/platform.h"

void beginGameView() {}
void flushPrimitiveBatches() {}
void drawTextsView() {}
void uploadPaletteTexture(const uint8_t*) {}
