// Stand-in for the pause menu's loop until it is built (the pause menu replaces this file): the
// menu closes at once and the game view is redrawn.
#include "frontend/frontend.h"
#include "world/floor.h"

void runPauseMenu() { needCameraRefresh = 2; }
