// Stand-in for the menus' line height and sounds until the menus are built (replaced by the start
// routines, which set the height, and the menu sounds): the first games' height, and silence.
#include "frontend/frontend.h"

int32_t menuLineHeight = 16;

void playMenuSound(const char*) {}
