// Stand-in for the third game's fixed interface colours until its screens are built (replaced by
// the front end's colour table): the palette is left as it is.
#include "frontend/frontend.h"

void setFixedPaletteColours(uint8_t*) {}
