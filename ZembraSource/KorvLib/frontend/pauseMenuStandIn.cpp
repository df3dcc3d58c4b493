// Stand-in for the pause menu until it is built (replaced by the pause menu with its sound switch):
// the sound effects stay on.
#include "frontend/frontend.h"

int32_t soundOn = 1;
