// Stand-in for the fifth game's in-game menu until it is built (its menu replaces this file): the
// menu closes at once.
#include "frontend/frontend.h"

void runOrvaneGameMenu() {}
