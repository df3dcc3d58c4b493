// Collision boxes made from a body's bounds, turned bounds or posed points.
#include "world/collisionBoxes.h"
#include "world/world.h"

#include "data/data.h"
#include "render/render.h"
#include "world/actor.h"
#include "world/collision.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <algorithm>

ZV hardClip{32000, -32000, 32000, -32000, 32000, -32000};

namespace {
// The bounds are inside out, so the first point grown in replaces both ends of each axis, provided
// its coordinates lie within 32000 of the origin.
constexpr ZV kEmptyBox{32000, -32000, 32000, -32000, 32000, -32000};

void grow(ZV& zv, int32_t x, int32_t y, int32_t z) {
    zv.x1 = std::min(zv.x1, x), zv.x2 = std::max(zv.x2, x);
    zv.y1 = std::min(zv.y1, y), zv.y2 = std::max(zv.y2, y);
    zv.z1 = std::min(zv.z1, z), zv.z2 = std::max(zv.z2, z);
}
} // namespace

void getNormalZv(const Body& body, ZV& zv) {
    zv = ZV{body.box[0], body.box[1], body.box[2], body.box[3], body.box[4], body.box[5]};
}

// Makes a square base centred on the origin from the larger of the two widths, keeping the
// heights. Bounds x -100..200 and z -50..50 give widths 300 and 100, so both axes become
// -150..150.
void getMaxZv(const Body& body, ZV& zv) {
    getNormalZv(body, zv);
    const int32_t e = std::max(zv.x2 - zv.x1, zv.z2 - zv.z1) / 2;
    zv.x1 = zv.z1 = -e;
    zv.x2 = zv.z2 = e;
}

// Also a centred square, but sized by the mean of the upper bounds alone: x2 of 200 and z2 of 50
// give -125..125.
void getCarreZv(const Body& body, ZV& zv) {
    getNormalZv(body, zv);
    const int32_t b = (zv.x2 + zv.z2) / 2;
    zv.x1 = zv.z1 = -b;
    zv.x2 = zv.z2 = b;
}

// Turns the eight corners of the body's bounds and takes the upright box around them, which may be
// larger than the body itself.
void getRotZv(const Body& body, ZV& zv, int alpha, int beta, int gamma) {
    ZV bounds;
    getNormalZv(body, bounds);
    const int32_t corners[8][3] = {{bounds.x1, bounds.y1, bounds.z1}, {bounds.x1, bounds.y1, bounds.z2},
                                   {bounds.x2, bounds.y1, bounds.z2}, {bounds.x2, bounds.y1, bounds.z1},
                                   {bounds.x2, bounds.y2, bounds.z1}, {bounds.x1, bounds.y2, bounds.z1},
                                   {bounds.x1, bounds.y2, bounds.z2}, {bounds.x2, bounds.y2, bounds.z2}};
    // With no angle the corners are used untouched, because the rotation makes coordinates even
    // and would alter odd bounds.
    const bool turned = alpha || beta || gamma;
    if (turned)
        setRotationAngles(alpha, beta, gamma);
    zv = kEmptyBox;
    for (const auto& corner : corners) {
        int32_t x = corner[0], y = corner[1], z = corner[2];
        if (turned)
            rotatePointByAngles(x, y, z);
        grow(zv, x, y, z);
    }
}

void getDefaultZv(ZV& zv) {
    if (gameId == VELD3 || gameId == ORVANE)
        zv = ZV{};
    else
        zv = ZV{-100, 100, -2000, 0, -100, 100};
}

void computeRealZv(Actor& actor) {
    Body* body = actor.body >= 0 && listBody ? listBody->getBody(actor.body) : nullptr;
    prepareBodyTransform(0, 0, 0, actor.alpha, actor.beta, actor.gamma, body);
    // The point list is shared, so without a body its count is cleared; points left from an
    // earlier one would otherwise shape this box. The result is then an inverted box moved to the
    // actor's position.
    if (!body)
        transformedPointCount = 0;
    ZV zv = kEmptyBox;
    for (int32_t i = 0; i < transformedPointCount; ++i)
        grow(zv, transformedPoints[i].x, transformedPoints[i].y, transformedPoints[i].z);
    moveZv(zv, actor.roomX, actor.roomY, actor.roomZ);
    actor.zv = zv;
    actor.realZv = 1;
}

// Reads the boxes from the raw room record: the word at 0 gives the list's offset, where a count
// precedes the 16-byte entries. The first box overlapping the current actor wins.
void getHardClip() {
    hardClip = kEmptyBox;
    const uint8_t* data = getRoomData(currentActor->room);
    if (!data)
        return;
    EntryReader in(data, size_t(floorData + floorDataSize - data));
    const uint16_t offset = in.u16At(0);
    const uint16_t count = in.u16At(offset);
    for (uint16_t i = 0; i < count && !in.failed; ++i) {
        // With the list at 20, box 2 starts at 20 + 2 + 32 = 54. Its first 12 bytes are the six
        // bounds.
        const size_t b = size_t(offset) + 2 + size_t(i) * 16;
        if (!in.holds(b, 16))
            return;
        const ZV box{in.s16At(b), in.s16At(b + 2), in.s16At(b + 4), in.s16At(b + 6), in.s16At(b + 8), in.s16At(b + 10)};
        if (zvOverlap(box, currentActor->zv)) {
            hardClip = box;
            return;
        }
    }
}
