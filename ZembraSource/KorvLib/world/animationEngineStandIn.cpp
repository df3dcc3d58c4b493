// Stand-in for the animation engine until it is built (replaced by the animation engine's frame
// setting and pose snapshots): a body keeps its rest pose and there are no snapshots to size.
#include "world/world.h"

int32_t setAnimFrame(int, Animation* animation, Body* body) { return animation && body ? 1 : 0; }
void resizePoseSnapshots(int) {}
