// Stand-in for the third game's map screen until it is built (the map screen replaces this file):
// the map closes at once.
#include "frontend/frontend.h"

void showMap() {}
