// Stand-in for the third game's fixed interface colours until the front end's screens are built
// (replaced by the front end's built-in colour table): the picture's own colours stay.
#include "frontend/frontend.h"

void setFixedPaletteColours(uint8_t*) {}
