// The back end: batch limits and bounds on the CPU side, then whole frames drawn headless on
// offscreen OpenGL and read back; paletted paths are compared exactly.
#include "data/data.h"
#include "frontend/frontend.h"
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "render/cameras.h"
#include "render/renderBackend.h"
#include "render/render.h"
#include "gameViewTarget.h"
#include "support/gpuWindow.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Checks the render back end in two stages that share its global state. The first group of tests
// queues primitives and inspects the CPU-side batches, bounds and staging picture without opening
// a GPU target. The second opens an offscreen target, loads a known palette and background, draws
// between beginGameView and finish, and compares pixels read back with palette entries. Because
// batches, offsets and mask lists are globals, both fixtures reset the back end before and after a
// test, so counts can be asserted from zero. Tests that change other globals, such as the room or
// the screen buffer, must put them back themselves.
class BatchTest : public ::testing::Test {
protected:
    void SetUp() override { resetRenderBackendForTests(); }
    void TearDown() override { resetRenderBackendForTests(); }
};

// Places the points evenly on a circle of radius 50 round (160, 100), packed as x, y, z, with one
// depth throughout, so a polygon of any count stays on the 320 x 200 screen.
std::vector<float> polygon(int count, float z = 100) {
    std::vector<float> points;
    for (int i = 0; i < count; ++i) {
        const float angle = float(i) * 6.2831853f / float(count);
        points.insert(points.end(), {160 + 50 * std::cos(angle), 100 + 50 * std::sin(angle), z});
    }
    return points;
}

TEST_F(BatchTest, PolygonsOfThreeToFortyNinePointsAreTakenWhole) {
    drawPolygonPrimitive(polygon(49).data(), 49, 0x35, 0, nullptr);
    // A fan of n points makes n - 2 triangles: 49 points give 47 triangles, or 141 vertices. The
    // calls with 50 and 2 points must leave this count as it is.
    EXPECT_EQ(flatBatch.count, 141);
    drawPolygonPrimitive(polygon(50).data(), 50, 0x35, 0, nullptr);
    drawPolygonPrimitive(polygon(2).data(), 2, 0x35, 0, nullptr);
    EXPECT_EQ(flatBatch.count, 141);
    // Fan order: (0, 1, 2), (0, 2, 3), ...; shade and ramp from the colour's nibbles.
    EXPECT_FLOAT_EQ(flatBatch.vertices[3].x, flatBatch.vertices[0].x);
    EXPECT_FLOAT_EQ(flatBatch.vertices[4].x, flatBatch.vertices[2].x);
    EXPECT_FLOAT_EQ(flatBatch.vertices[0].shade, 5.0f / 15);
    // Colour 0x35 splits into high nibble 3, the ramp, and low nibble 5, the shade, each scaled by
    // 15 to lie between 0 and 1.
    EXPECT_FLOAT_EQ(flatBatch.vertices[0].ramp, 3.0f / 15);
    // A polygon that would overflow its batch is dropped whole.
    for (int i = 0; i < 200; ++i)
        drawPolygonPrimitive(polygon(49).data(), 49, 0x35, 4, nullptr);
    // 63 polygons fit, since 63 * 141 = 8883 and one more would need 9024 of the 9000 vertices.
    // The count therefore stops short of the limit instead of ending in a partial fan.
    EXPECT_EQ(rampBatch.count, 141 * (9000 / 141));
    // Materials pick their batches; ramps shade across the polygon.
    const float square[] = {10, 10, 0, 40, 10, 0, 40, 20, 0, 10, 20, 0};
    drawPolygonPrimitive(square, 4, 0x12, 1, nullptr);
    drawPolygonPrimitive(square, 4, 0x12, 2, nullptr);
    EXPECT_EQ(noiseBatch.count, 6);
    EXPECT_FLOAT_EQ(noiseBatch.vertices[1].p0, 40); // no params: (x, y, 0, 1)
    EXPECT_FLOAT_EQ(noiseBatch.vertices[1].p3, 1);
    EXPECT_EQ(glassBatch.count, 6);
    // Material 3 shares the ramp batch with material 4, so the count is rewound to make the new
    // polygon start at vertex 0 again.
    rampBatch.count = 0;
    drawPolygonPrimitive(square, 4, 0x12, 3, nullptr);
    // The result is 17/15: the shade may pass 1 on the CPU side, so it must not be clamped here.
    EXPECT_FLOAT_EQ(rampBatch.vertices[1].shade, (30 * 0.5f + 2) / 15); // x 40: 15 steps over 30 pixels
    rampBatch.count = 0;
    drawPolygonPrimitive(square, 4, 0x12, 6, nullptr);
    // Material 6 runs the other way: at the polygon's left edge the low nibble 2 is taken from the
    // full shade, leaving 13/15.
    EXPECT_FLOAT_EQ(rampBatch.vertices[0].shade, 1 - 2.0f / 15);
}

TEST_F(BatchTest, DiscsStopAtFifteenHundredAndLinesHaveWidth) {
    // A disc is six vertices, so 1500 of them fill the 9000. The last call must change nothing,
    // which is why the final vertex still carries the x of disc 1499, that is 299.
    for (int i = 0; i < 1501; ++i)
        queueSphere(float(i % 300), 100, 50, 0x21, 3, 4);
    EXPECT_EQ(sphereBatch.count, 9000);
    EXPECT_FLOAT_EQ(sphereBatch.vertices[8999].p0, float(1499 % 300));
    queueSphere(10, 10, 10, 1, 0, 0); // no radius: nothing
    EXPECT_EQ(sphereBatch.count, 9000);

    queueLine(50, 60, 7, 50, 60, 7, 0x4F); // zero length: a square one pixel wide
    ASSERT_EQ(lineBatch.size(), 6u);
    EXPECT_FLOAT_EQ(lineBatch[0].x, 50.5f);
    EXPECT_FLOAT_EQ(lineBatch[0].y, 59.5f);
    EXPECT_FLOAT_EQ(lineBatch[1].x, 49.5f);
    EXPECT_FLOAT_EQ(lineBatch[2].y, 60.5f);
    // The second line starts at vertex 6. Being horizontal, it is widened half a pixel up and
    // down, which gives y 0.5 and -0.5.
    queueLine(0, 0, 0, 10, 0, 0, 0x4F);
    EXPECT_FLOAT_EQ(lineBatch[6].y, 0.5f);
    EXPECT_FLOAT_EQ(lineBatch[7].y, -0.5f);
}

TEST_F(BatchTest, BoundsDepthSlicesAndTexturedBatches) {
    float bounds[4];
    EXPECT_FALSE(getBatchBounds(bounds));
    queueLine(20, 30, 0, 40, 35, 0, 1);
    ASSERT_TRUE(getBatchBounds(bounds));
    // The box is x1, y1, x2, y2 with a margin of one pixel round a line: 20 - 1 on the left and 35
    // + 1 at the bottom.
    EXPECT_FLOAT_EQ(bounds[0], 19);
    EXPECT_FLOAT_EQ(bounds[3], 36);
    // Slices run from 0 to 127, each 1/128 of the depth range, so 200 is held at 127. A negative
    // slice turns slicing off, seen as a zero in the third parameter.
    setDepthSlice(200);
    EXPECT_FLOAT_EQ(depthSliceParams[0], 127);
    EXPECT_FLOAT_EQ(depthSliceParams[1], 1.0f / 128);
    EXPECT_TRUE(depthSlicesUsed());
    setDepthSlice(-1);
    EXPECT_FLOAT_EQ(depthSliceParams[2], 0);

    const float quad[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    drawTexturedPolygon(quad, 4, 3, nullptr, 1, nullptr, nullptr, 7); // a texture and four points: nothing
    EXPECT_TRUE(texturedBatches.empty());
    const float uvs[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Texture -1 means untextured, and here four points are accepted as two triangles. Vertex 2 is
    // the third point, whose u of 5 is moved by half a texel to 5.5; the colour keeps its low byte
    // alone, 0x1C7 becoming 0xC7.
    drawTexturedPolygon(quad, 4, -1, nullptr, 0, uvs, nullptr, 0x1C7);
    ASSERT_EQ(texturedBatches[-1].size(), 6u);
    EXPECT_FLOAT_EQ(texturedBatches[-1][2].u, 5.5f);
    EXPECT_FLOAT_EQ(texturedBatches[-1][2].colour, float(0xC7));
}

// The box of the primitives holds every pixel they cover: textured polygons too, and where the
// screen's shake moves them when their batch is drawn.
TEST_F(BatchTest, TheBoundsHoldTexturedPolygonsAndTheShake) {
    float bounds[4];
    const float triangle[] = {200, 150, 0, 230, 150, 0, 210, 170, 0};
    drawTexturedPolygon(triangle, 3, -1, nullptr, 0, nullptr, nullptr, 1);
    ASSERT_TRUE(getBatchBounds(bounds));
    EXPECT_FLOAT_EQ(bounds[0], 200);
    EXPECT_FLOAT_EQ(bounds[1], 150);
    EXPECT_FLOAT_EQ(bounds[2], 230);
    EXPECT_FLOAT_EQ(bounds[3], 170);
    // The shake counts at the moment a primitive is queued: it is back to zero before the bounds
    // are read, yet the line's box still reflects it, while the triangle queued earlier keeps its
    // own edges.
    shakeOffsetX = -3;
    shakeOffsetY = 2;
    queueLine(20, 30, 0, 40, 35, 0, 1);
    shakeOffsetX = shakeOffsetY = 0;
    ASSERT_TRUE(getBatchBounds(bounds));
    EXPECT_FLOAT_EQ(bounds[0], 16); // 20 - 1, moved 3 left
    EXPECT_FLOAT_EQ(bounds[1], 29);
    EXPECT_FLOAT_EQ(bounds[2], 230);
    EXPECT_FLOAT_EQ(bounds[3], 170);
}

TEST_F(BatchTest, BackgroundUploadsWidenToFourPixels) {
    std::vector<uint8_t> picture(64000, 9);
    std::memset(backgroundStaging, 0, sizeof(backgroundStaging));
    // The corners (10, 10) and (13, 11) arrive as a 4 x 4 block, columns 10 to 13 and rows 10 to
    // 13. The nested loop also proves that nothing outside the block is touched.
    uploadBackgroundRect(picture.data(), 10, 10, 13, 11);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 10 && y < 14;
            ASSERT_EQ(backgroundStaging[y * 320 + x], inside ? 9 : 0) << x << "," << y;
        }
    std::memset(backgroundStaging, 0, sizeof(backgroundStaging));
    // Corners one past the screen are cut to it, so the whole staging picture is filled.
    uploadBackgroundRect(picture.data(), 0, 0, 321, 201);
    for (uint8_t byte : backgroundStaging)
        ASSERT_EQ(byte, 9);
    std::memset(backgroundStaging, 0, sizeof(backgroundStaging));
    // Four pixels from 318 would reach 322, so the block is cut at the edge. Row 197 staying 0
    // shows that it is not slid back up to keep its size.
    uploadBackgroundRect(picture.data(), 318, 198, 320, 200); // near the edge: up to the edge only
    EXPECT_EQ(backgroundStaging[199 * 320 + 319], 9);
    EXPECT_EQ(backgroundStaging[197 * 320 + 319], 0);
}

// ---- Frames on offscreen OpenGL ----

using Rgba = std::array<uint8_t, 4>;

// Gives each frame test an open target with a palette and picture whose colours can be predicted.
// Red equals the palette index, so no two indices share a colour and an exact match identifies the
// index drawn. The picture is made of 8 x 8 blocks with indices from 0 to 111.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRenderBackendForTests();
        ASSERT_TRUE(target.open()) << target.gl.error;
        for (int i = 0; i < 256; ++i) {
            palette[i * 3] = uint8_t(i);
            palette[i * 3 + 1] = uint8_t(255 - i);
            palette[i * 3 + 2] = uint8_t(i * 7);
        }
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                background[size_t(y * 320 + x)] = uint8_t((x / 8 + y / 8 * 3) & 0xFF);
        // One frame to make the game textures, then the palette and the picture.
        beginGameView();
        gpu::frame();
        uploadPaletteTexture(palette);
        uploadBackgroundRect(background.data(), 0, 0, 320, 200);
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, so the error count is read only
        // from an open target, and before closing it.
        if (target.gl.isOpen()) {
            EXPECT_EQ(gpu::getStats().glErrors, 0u);
        }
        target.gl.close();
        resetRenderBackendForTests();
    }
    std::vector<uint8_t> finish() { return target.finish(); }
    Rgba paletteColour(int index) const { return {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2], 255}; }
    // Reads four bytes a pixel from rows of 320, with row 0 at the top as in the background
    // picture, so both take the same x and y.
    static Rgba at(const std::vector<uint8_t>& pixels, int x, int y) {
        const size_t i = (size_t(y) * 320 + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    GameViewTarget target;
    uint8_t palette[768];
    std::vector<uint8_t> background = std::vector<uint8_t>(64000);
};

TEST_F(FrameTest, BackgroundThroughItsPaletteExactly) {
    beginGameView();
    const auto pixels = finish();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(at(pixels, x, y), paletteColour(background[size_t(y * 320 + x)])) << x << "," << y;
}

TEST_F(FrameTest, EachPrimitiveKindDrawsItsPaletteColour) {
    beginGameView();
    const float flat[] = {10, 10, 100, 60, 10, 100, 60, 40, 100, 10, 40, 100};
    drawPolygonPrimitive(flat, 4, 0x35, 0, nullptr);
    const float ramp[] = {100, 10, 100, 160, 10, 100, 160, 40, 100, 100, 40, 100};
    drawPolygonPrimitive(ramp, 4, 0x40, 4, nullptr); // one step a pixel down
    // At y 100.5 the one-pixel width spans 100 to 101 and covers exactly row 100. On a whole y it
    // would straddle two rows and the result would hang on rounding.
    queueLine(10, 100.5f, 100, 200, 100.5f, 100, 0x52);
    queueSphere(260, 150, 100, 0x61, 0, 20);
    const float tri[] = {200, 10, 100, 300, 10, 100, 250, 60, 100};
    drawTexturedPolygon(tri, 3, -1, nullptr, 0, nullptr, nullptr, 0x77);
    flushPrimitiveBatches();
    EXPECT_TRUE(primitivesDrawn);
    const auto pixels = finish();
    EXPECT_EQ(at(pixels, 30, 25), paletteColour(0x35));
    EXPECT_EQ(at(pixels, 120, 10), paletteColour(0x40));
    // Row 15 has its centre 5.5 steps below the top edge at 10; the fraction is dropped, so the
    // ramp shows 0x40 + 5.
    EXPECT_EQ(at(pixels, 120, 15), paletteColour(0x45));
    EXPECT_EQ(at(pixels, 120, 30), paletteColour(0x49)); // 20.5 steps at the pixel centre, folded to 9.5
    EXPECT_EQ(at(pixels, 100, 100), paletteColour(0x52));
    EXPECT_EQ(at(pixels, 100, 102), paletteColour(background[102 * 320 + 100]));
    EXPECT_EQ(at(pixels, 260, 150), paletteColour(0x61));
    // This pixel is 19 out on both axes: inside the square round a radius of 20, but beyond the
    // disc's curve.
    EXPECT_EQ(at(pixels, 279, 169), paletteColour(background[169 * 320 + 279])); // outside the disc
    EXPECT_EQ(at(pixels, 250, 20), paletteColour(0x77));
}

TEST_F(FrameTest, AFlameIsADiscOfItsColourOverThePicture) {
    // A flame at depth 1000 with 0.9 of its time left: a disc of radius 9.45 round (160, 100), wider
    // on x by the pixels' shape (x distances count 5/6).
    gameId = VELD1;
    orientCamera(0, 0, 0);
    placeCamera(0, 0, 0);
    setProjectionParameters(160, 100, 1000, 300, 300);
    Actor& flame = actors[5];
    flame = Actor{};
    flame.worldObjectIndex = -2;
    flame.flags = 0x20;
    flame.anim = 2;
    flame.endFrame = 10;
    frameTicks = 1;
    beginGameView();
    drawSpecialObject(5);
    // The actor is needed only during drawSpecialObject, so its slot and the clock are cleared
    // before the frame is finished.
    flame = Actor{};
    frameTicks = 0;
    const auto pixels = finish();
    for (const auto& [x, y] : {std::pair{160, 100}, {150, 100}, {170, 100}, {160, 93}, {160, 107}})
        EXPECT_EQ(at(pixels, x, y), paletteColour(144)) << x << "," << y;
    // These points sit just outside the edge. Column 171 has its centre 11.5 from the middle,
    // which counts as 11.5 * 5/6 = 9.58 against 9.45, while column 170 counts as 8.75 and is
    // covered.
    for (const auto& [x, y] : {std::pair{148, 100}, {171, 100}, {160, 89}, {160, 111}, {152, 92}})
        EXPECT_EQ(at(pixels, x, y), paletteColour(background[size_t(y * 320 + x)])) << x << "," << y;
}

TEST_F(FrameTest, AnEmptyFlushDrawsNothing) {
    beginGameView();
    flushPrimitiveBatches();
    EXPECT_FALSE(primitivesDrawn);
}

TEST_F(FrameTest, MasksShowTheBackgroundOverBodies) {
    std::vector<uint8_t> bitmap(64000, 0);
    for (int y = 50; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            bitmap[size_t(y * 320 + x)] = 1;
    // Storing mask 2 of view 0 first makes the list three long, and the unused slots get texture
    // 0xFFFF. The inclusive box 100 to 199 is kept as 99 to 201: one pixel of margin each side,
    // with the right edge exclusive.
    buildMaskTexture(bitmap.data(), 0, 2, 100, 50, 199, 99);
    ASSERT_EQ(maskTextures.size(), 1u);
    ASSERT_EQ(maskTextures[0].size(), 3u);
    EXPECT_EQ(maskTextures[0][2].x1, 99);
    EXPECT_EQ(maskTextures[0][2].x2, 201);
    EXPECT_EQ(maskTextures[0][0].texture, 0xFFFF);
    buildMaskTexture(bitmap.data(), 1, 0, 0, 0, 319, 199);
    // The margin is cut at the screen, so a full-screen mask ends at 320 x 200 and not one beyond.
    EXPECT_EQ(maskTextures[1][0].x2, 320);
    EXPECT_EQ(maskTextures[1][0].y2, 200);

    beginGameView();
    const float body[] = {0, 0, 100, 320, 0, 100, 320, 200, 100, 0, 200, 100};
    setDepthSlice(5);
    setStencilRef(16);
    drawPolygonPrimitive(body, 4, 0x33, 0, nullptr);
    // The body has to be flushed while its slice and stencil value are still set, and before the
    // mask is submitted, because the mask paints the background over what is already drawn.
    flushPrimitiveBatches();
    submitMaskLayer(0, 2);
    submitMaskLayer(0, 1); // no such mask: nothing
    setStencilRef(0);
    setDepthSlice(-1);
    const auto pixels = finish();
    EXPECT_EQ(at(pixels, 150, 75), paletteColour(background[75 * 320 + 150]));
    EXPECT_EQ(at(pixels, 50, 75), paletteColour(0x33));
    EXPECT_EQ(at(pixels, 150, 120), paletteColour(0x33));
}

// Over a drawn object: only the masks of its room view whose zones hold it, cut to its screen box,
// and only where its body wrote the stencil value.
TEST_F(FrameTest, MasksOverAnObjectFollowItsZonesAndItsBox) {
    const GameId previousGame = gameId;
    gameId = VELD2;
    currentRoom = 2;
    // roomCameras will point into this vector, so it gets its final size first; resizing it later
    // would leave that pointer dangling.
    floorCameras.assign(1, FloorCamera{});
    RoomView other, seen;
    other.room = 5;
    seen.room = 2;
    CameraMask holding, elsewhere;
    holding.zones = {Rect{10, 10, 30, 30}};
    elsewhere.zones = {Rect{100, 100, 120, 120}};
    seen.masks = {elsewhere, holding};
    // The matching room view stands second, behind one for room 5, and the matching mask second
    // within it. An index mixed up with a room number, or a search that stops at the first entry,
    // would pick the wrong mask.
    floorCameras[0].roomViews = {other, seen};
    roomCameras = {&floorCameras[0]};
    currentCamera = 0;
    std::vector<uint8_t> left(64000, 0), right(64000, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            (x < 160 ? left : right)[size_t(y * 320 + x)] = 255;
    // The indices are view 1, then the mask's place in that view: the right half belongs to the
    // mask whose zone misses the object, the left half to the one that holds it.
    buildMaskTexture(right.data(), 1, 0, 160, 0, 319, 199);
    buildMaskTexture(left.data(), 1, 1, 0, 0, 159, 199);

    Actor& actor = actors[6];
    actor = Actor{};
    actor.worldObjectIndex = 6;
    actor.room = 2;
    // The extent 150 to 250 is 15 to 25 in tens, within the zone 10 to 30 and clear of 100 to 120.
    actor.zv = ZV{150, 250, 0, 0, 150, 250};
    beginGameView();
    const float body[] = {0, 0, 100, 200, 0, 100, 200, 200, 100, 0, 200, 100};
    setDepthSlice(3);
    setStencilRef(16);
    drawPolygonPrimitive(body, 4, 0x33, 0, nullptr);
    flushPrimitiveBatches();
    // Set by hand to a box smaller than the body, so that pixels of the body lie outside it.
    // drawObjectMasks cuts the masks to this box and copies it into the actor.
    lastDrawnBox[0] = 50, lastDrawnBox[1] = 40, lastDrawnBox[2] = 250, lastDrawnBox[3] = 150;
    drawObjectMasks(actor);
    setStencilRef(0);
    setDepthSlice(-1);
    const auto pixels = finish();
    EXPECT_EQ((std::array<int, 4>{actor.screenX1, actor.screenY1, actor.screenX2, actor.screenY2}),
              (std::array<int, 4>{50, 40, 250, 150}));
    EXPECT_EQ(at(pixels, 100, 100), paletteColour(background[100 * 320 + 100])); // the mask over the body
    EXPECT_EQ(at(pixels, 40, 100), paletteColour(0x33));                         // outside the object's box
    EXPECT_EQ(at(pixels, 100, 170), paletteColour(0x33));
    EXPECT_EQ(at(pixels, 185, 100), paletteColour(0x33)); // only the mask whose zones miss the object covers it
    // The clip narrowed to the object's box must be widened to the full screen again, or later
    // drawing would be cut too.
    EXPECT_EQ(clipRight, 319);
    floorCameras.clear();
    roomCameras.clear();
    currentCamera = -1;
    currentRoom = 0;
    actor = Actor{};
    gameId = previousGame;
}

TEST_F(FrameTest, SpritesOfBothSizesCoverTheSamePicture) {
    // A cell holds the palette index in its low byte and 0x100 as the mark that it is covered;
    // cells left at 0 let the background through.
    std::vector<uint16_t> small(320 * 200, 0), large(640 * 400, 0);
    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 70; ++x)
            small[size_t(y * 320 + x)] = uint16_t(0x100 | 0xA1);
    for (int y = 200; y < 300; ++y)
        for (int x = 400; x < 500; ++x)
            large[size_t(y * 640 + x)] = uint16_t(0x100 | 0xB2);
    beginGameView();
    drawSpriteLayer(small.data(), nullptr, 320, 200);
    drawSpriteLayer(large.data(), nullptr, 640, 400);
    drawSpriteLayer(small.data(), nullptr, 100, 50); // any other size is taken as 320 x 200
    const auto pixels = finish();
    EXPECT_EQ(at(pixels, 40, 30), paletteColour(0xA1));
    EXPECT_EQ(at(pixels, 29, 30), paletteColour(background[30 * 320 + 29]));
    // The large layer is drawn at half size: columns 400 to 499 and rows 200 to 299 land on 200 to
    // 249 and 100 to 149, so (249, 149) is the last covered pixel.
    EXPECT_EQ(at(pixels, 225, 125), paletteColour(0xB2));
    EXPECT_EQ(at(pixels, 199, 125), paletteColour(background[125 * 320 + 199]));
    EXPECT_EQ(at(pixels, 249, 149), paletteColour(0xB2));
    EXPECT_EQ(at(pixels, 249, 150), paletteColour(background[150 * 320 + 249]));
}

TEST_F(FrameTest, TextsDrawOverTheSceneExceptIndexZero) {
    std::memset(screenBuffer, 0, sizeof(screenBuffer));
    std::memset(screenBuffer + 100 * 320 + 50, 0xC4, 20);
    beginGameView();
    drawTextsView();
    const auto pixels = finish();
    EXPECT_EQ(at(pixels, 55, 100), paletteColour(0xC4));
    EXPECT_EQ(at(pixels, 55, 101), paletteColour(background[101 * 320 + 55]));
    std::memset(screenBuffer, 0, sizeof(screenBuffer));
}

TEST_F(FrameTest, AnEmptyTextLayerIsNotDrawnAndLaterTextsShowWhereWritten) {
    // Frame by frame: text, none, then text elsewhere; the draws of each frame and its picture.
    struct Case {
        int x, y; // where a run of index 0xC4 stands; -1 none
        uint32_t draws;
    };
    // The background costs one draw and a text layer one more. The empty frame in the middle
    // checks that skipping the layer does not leave the first text to reappear in the third frame.
    const Case cases[] = {{50, 100, 2}, {-1, -1, 1}, {200, 30, 2}};
    for (const Case& c : cases) {
        std::memset(screenBuffer, 0, sizeof(screenBuffer));
        if (c.x >= 0)
            std::memset(screenBuffer + c.y * 320 + c.x, 0xC4, 20);
        beginGameView();
        drawTextsView();
        gpu::frame();
        EXPECT_EQ(gpu::getStats().numDraws, c.draws) << "text at " << c.x;
        // The draw count belongs to the frame just ended, so the same content is drawn a second
        // time to be read back as pixels.
        beginGameView();
        drawTextsView();
        const auto pixels = finish();
        EXPECT_EQ(at(pixels, 55, 100), paletteColour(c.x == 50 ? 0xC4 : background[100 * 320 + 55])) << "text at " << c.x;
        EXPECT_EQ(at(pixels, 205, 30), paletteColour(c.x == 200 ? 0xC4 : background[30 * 320 + 205])) << "text at " << c.x;
    }
    std::memset(screenBuffer, 0, sizeof(screenBuffer));
}

TEST_F(FrameTest, DarknessLeavesALitEllipseAndStopsTheGlass) {
    beginGameView();
    drawDarkRoomOverlay(true, 160, 100);
    const float glass[] = {0, 0, 100, 320, 0, 100, 320, 200, 100};
    setDepthSlice(3);
    drawPolygonPrimitive(glass, 3, 0x20, 2, nullptr);
    flushPrimitiveBatches();
    EXPECT_FALSE(glassVertices.empty()); // slices on: kept for the glass pass
    // Slicing is switched off before the glass pass, which draws from the kept vertices and must
    // leave that list empty for the next frame.
    setDepthSlice(-1);
    drawGlassPass();
    EXPECT_TRUE(glassVertices.empty());
    const auto pixels = finish();
    EXPECT_EQ(at(pixels, 160, 100), paletteColour(background[100 * 320 + 160]));
    EXPECT_EQ(at(pixels, 10, 190), (Rgba{0, 0, 0, 255}));
}

} // namespace
