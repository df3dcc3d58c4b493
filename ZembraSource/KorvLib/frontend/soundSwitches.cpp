// The pause menu's two switches; the sample player and the menu sounds read soundOn.
#include "frontend/frontend.h"

int32_t musicEnabled = 1; // the start of a game sets it by whether the music driver runs
int32_t soundOn = 1;
