// The cut of lines and polygons at the cut level.
#include "render/bodyCutClip.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A vertex whose camera point is its model point with y = height (a camera at the origin).
ClipVertex vertexAt(float x, float height) {
    ClipVertex v{};
    v.height = height;
    v.model = v.camera = {x, height, 0};
    return v;
}

TEST(BodyCutClip, KeepsThePartAboveTheLevel) {
    orientCamera(0, 0, 0);
    placeCamera(0, 0, 0);
    setProjectionParameters(160, 100, 1000, 300, 300);
    struct Case {
        const char* name;
        bool closed;
        std::vector<ClipVertex> in;
        std::vector<float> xs; // x of each vertex left, in order
    } const cases[] = {
        {"quad hanging below",
         true,
         {vertexAt(0, -100), vertexAt(100, -100), vertexAt(100, 100), vertexAt(0, 100)},
         {0, 100, 100, 0}},
        {"triangle with one corner above", true, {vertexAt(0, -100), vertexAt(100, 100), vertexAt(-100, 100)}, {0, 50, -50}},
        {"triangle below", true, {vertexAt(0, 10), vertexAt(100, 100), vertexAt(-100, 100)}, {}},
        {"line across", false, {vertexAt(0, -100), vertexAt(100, 100)}, {0, 50}},
        {"line below", false, {vertexAt(0, 100), vertexAt(100, 100)}, {}},
        // An open chain has no edge from its last vertex back to its first.
        {"line coming back up", false, {vertexAt(0, 100), vertexAt(100, -100)}, {50, 100}},
    };
    setCutLevel(true, 0);
    for (const Case& c : cases) {
        ClipVertex out[bodyPrimitiveVertexCapacity];
        const int count = clipAtCutLevel(c.in.data(), int(c.in.size()), c.closed, out);
        ASSERT_EQ(count, int(c.xs.size())) << c.name;
        for (int i = 0; i < count; ++i) {
            EXPECT_FLOAT_EQ(out[i].model.x, c.xs[size_t(i)]) << c.name << " vertex " << i;
            EXPECT_LE(out[i].height, 0) << c.name;
        }
    }
    // A cut vertex is projected afresh: (50, 0, 0) at depth 1000.
    const ClipVertex line[2] = {vertexAt(0, -100), vertexAt(100, 100)};
    ClipVertex out[bodyPrimitiveVertexCapacity];
    ASSERT_EQ(clipAtCutLevel(line, 2, false, out), 2);
    EXPECT_FLOAT_EQ(out[1].projected.x, 175);
    EXPECT_FLOAT_EQ(out[1].projected.y, 100);
    EXPECT_FLOAT_EQ(out[1].projected.z, 1000);
    EXPECT_FLOAT_EQ(out[1].depthOverFocal, 1000.0f / 300);

    setCutLevel(false, 0);
    const ClipVertex below[3] = {vertexAt(0, 100), vertexAt(1, 100), vertexAt(2, 100)};
    EXPECT_EQ(clipAtCutLevel(below, 3, true, out), 3);
    EXPECT_FLOAT_EQ(out[2].model.x, 2);
}

} // namespace
