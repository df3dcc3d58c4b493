// Stand-in for the game loop's dark-room record until the main loop is built (its isNewRoomDark
// replaces this file): no room is newly dark, the scripts' LIGHT still darkens.
#include "world/world.h"

bool isNewRoomDark() { return false; }
