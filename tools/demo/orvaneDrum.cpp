// The second demo's save drum: an eight-faced body whose faces show the bands of the slot strip (each
// slot's number and preview) and whose ends are wood. The drum screen draws it at (-430, 0, -1520)
// with the camera at z -8000, distance 128 and focal lengths 500 and 490: the front face at angle 0
// is then a rectangle of whole screen pixels, 60 to 260 across and 54 to 146 down.
#include "demoKit.h"

#include "support/bodyAnimationWriter.h"

#include <cmath>

namespace demo {

namespace {

constexpr int kFaces = 8;
// The drum's length (x) and its front face: 1218 in front of its axis, 506 above and below it.
constexpr int kLeftEnd = -648, kRightEnd = 1508, kApothem = 1218, kHalfFace = 506;
// The strip's texture takes the primitives whose texture number is the y of the body's last point;
// the others take the wood.
constexpr int16_t kStripTexture = 40, kWoodTexture = 41;
// Each face shows 190 columns and 88 rows of its slot's band, spread over 200 x 92 pixels: no
// pixel's centre falls on the edge between two texels.
constexpr int kStripLeft = 29, kStripRight = 219, kBandAbove = 5, kBandRows = 88;

// Where each slot's band begins in the strip (the save screen draws a slot's number and preview there).
constexpr int kSlotRows[kFaces] = {7, 104, 204, 299, 395, 492, 587, 680};

// Corner k of an end, between faces k - 1 and k: face k is in front when the drum has turned by k
// eighths (y up is negative, the front is -z).
std::array<int16_t, 2> corner(int k) {
    if (k == 0)
        return {kHalfFace, -kApothem};
    if (k == 1)
        return {-kHalfFace, -kApothem};
    const double radius = std::hypot(kHalfFace, kApothem), angle = (k - 0.5) * 2 * 3.14159265358979 / kFaces;
    return {int16_t(std::lround(-radius * std::sin(angle))), int16_t(std::lround(-radius * std::cos(angle)))};
}

// A textured triangle: its record is chosen by material + 256 x colour (record = that / 64), its
// texture by the low six bits (0: the strip).
FixturePrimitive triangle(int record, bool strip, std::array<uint16_t, 3> points) {
    const int key = record * 64 + (strip ? 0 : 1);
    FixturePrimitive p;
    p.kind = 8;
    p.material = uint8_t(key & 0xFF);
    p.colour = uint8_t(key >> 8);
    p.points.assign(points.begin(), points.end());
    return p;
}

} // namespace

Bytes drumBody() {
    FixtureBody body;
    body.flags = 128; // texture data
    body.points.clear();
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k < kFaces; ++k) {
            const std::array<int16_t, 2> c = corner(k);
            body.points.push_back({int16_t(end ? kRightEnd : kLeftEnd), c[0], c[1]});
        }
    body.points.push_back({0, kStripTexture, 0}); // the marker, drawn by no primitive
    const int16_t reach = int16_t(std::ceil(std::hypot(kHalfFace, kApothem)));
    body.box = {kLeftEnd, kRightEnd, int16_t(-reach), reach, int16_t(-reach), reach};
    body.textures.texture0 = kStripTexture;
    body.textures.texture1 = kWoodTexture;

    // Face k from corner k (its bottom) to corner k + 1 (its top), left end to right end.
    for (int k = 0; k < kFaces; ++k) {
        const uint16_t bottomLeft = uint16_t(k), topLeft = uint16_t((k + 1) % kFaces);
        const uint16_t bottomRight = uint16_t(bottomLeft + kFaces), topRight = uint16_t(topLeft + kFaces);
        const int16_t top = int16_t(kSlotRows[k] - kBandAbove), bottom = int16_t(top + kBandRows);
        body.primitives.push_back(triangle(int(body.textures.records.size()), true, {topLeft, topRight, bottomRight}));
        body.textures.records.push_back({kStripLeft, top, kStripRight, top, kStripRight, bottom});
        body.primitives.push_back(triangle(int(body.textures.records.size()), true, {topLeft, bottomRight, bottomLeft}));
        body.textures.records.push_back({kStripLeft, top, kStripRight, bottom, kStripLeft, bottom});
    }
    // Each end a fan of six triangles from its first corner, the wood's grain across it.
    const auto wood = [](int k) {
        const std::array<int16_t, 2> c = corner(k);
        return std::array<int16_t, 2>{int16_t(128 + c[0] / 12), int16_t(128 + c[1] / 12)};
    };
    for (int end = 0; end < 2; ++end)
        for (int k = 1; k + 1 < kFaces; ++k) {
            const uint16_t first = uint16_t(end * kFaces);
            body.primitives.push_back(triangle(int(body.textures.records.size()), false,
                                               {first, uint16_t(first + k), uint16_t(first + k + 1)}));
            const auto a = wood(0), b = wood(k), c = wood(k + 1);
            body.textures.records.push_back({a[0], a[1], b[0], b[1], c[0], c[1]});
        }
    return bodyEntryBytes(body);
}

} // namespace demo
