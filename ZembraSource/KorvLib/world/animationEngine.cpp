// Stand-in for the animation engine until it is built: a body keeps its rest pose.
#include "world/worldNeighbours.h"

#include "data/animationRecords.h"
#include "data/bodyRecords.h"

__attribute__((weak)) int32_t setAnimFrame(int frame, Animation* animation, Body* body) {
    (void)frame;
    return animation && body ? 1 : 0;
}
