// Stand-in for the body renderer's transform until it is built (replaced by the body renderer's
// prepareBodyTransform and its posed points): the posed points are the body's rest points turned
// by the three angles, without skeleton.
#include "render/render.h"

#include "data/data.h"
#include "world/world.h"

#include <cstddef>

constexpr size_t kStandInPointCapacity = 1200;

BodyPoint transformedPoints[kStandInPointCapacity];
int32_t transformedPointCount = 0;

void prepareBodyTransform(int, int, int, int alpha, int beta, int gamma, Body* body) {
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
