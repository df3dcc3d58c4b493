// Stand-in for the body renderer's transform until it is built: the posed points are the body's
// rest points turned by the three angles (no skeleton), and nothing is drawn, so the last drawn
// box stays as it was.
#include "world/worldNeighbours.h"

#include "data/bodyRecords.h"
#include "world/collision.h"

#include <cstddef>

#define STAND_IN __attribute__((weak))

constexpr size_t kStandInPointCapacity = 1200;

STAND_IN int32_t lastDrawnBox[4] = {-1, -1, -1, -1};
STAND_IN BodyPoint transformedPoints[kStandInPointCapacity];
STAND_IN int32_t transformedPointCount = 0;

STAND_IN void prepareBodyTransform(int x, int y, int z, int alpha, int beta, int gamma, Body* body) {
    (void)x, (void)y, (void)z;
    transformedPointCount = 0;
    if (!body)
        return;
    setRotationAngles(alpha, beta, gamma);
    for (const BodyPoint& p : body->points) {
        if (size_t(transformedPointCount) >= kStandInPointCapacity)
            break;
        int32_t px = p.x, py = p.y, pz = p.z;
        if (alpha || beta || gamma)
            rotatePointByAngles(px, py, pz);
        transformedPoints[transformedPointCount++] = {int16_t(px), int16_t(py), int16_t(pz)};
    }
}
