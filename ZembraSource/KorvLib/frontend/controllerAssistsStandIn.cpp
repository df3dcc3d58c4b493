// Stand-in for the controller assists until they are built (replaced by the rumbles and the
// modern stick of the input code): no rumble, and the stick never steers.
#include "frontend/frontend.h"

void rumbleOnHit(int) {}
void rumbleOnFire(int) {}
bool turnPlayerTowardStick() { return false; }
