// Stand-in for the fifth game's in-game menu until it is built (its menu replaces this file): the
// menu closes at once and the game view is redrawn.
#include "frontend/frontend.h"
#include "world/floor.h"

void runOrvaneGameMenu() { needCameraRefresh = 2; }
