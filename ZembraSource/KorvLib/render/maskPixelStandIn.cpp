// Replaced by the mask bitmaps of the backgrounds and masks (isMaskPixelSet over maskBitmaps).
#include "render/render.h"

bool isMaskPixelSet(int, int, int, int) { return false; }
