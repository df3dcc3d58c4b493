// Stand-in for the pause menu's loop until it is built (the pause menu replaces this file): the
// menu closes at once.
#include "frontend/frontend.h"

void runPauseMenu() {}
