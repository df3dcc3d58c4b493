// Stand-in for the fifth game's video player until it is built (replaced by the front end's video
// player): no video is shown.
#include "frontend/frontend.h"

bool playOrvaneVideo(int) { return false; }
