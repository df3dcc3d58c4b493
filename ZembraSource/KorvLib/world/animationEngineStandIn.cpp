// Stand-in for the animation engine's frame setting until it is built (replaced by setAnimFrame of
// the animation engine): a body keeps its rest pose.
#include "world/world.h"
#include "world/collisionBoxes.h"

int32_t setAnimFrame(int, Animation* animation, Body* body) { return animation && body ? 1 : 0; }
