// The first game's polygon masks: the scan-line fill against an independent python reference, and
// damaged camera records.
#include "render/maskBitmap.h"
#include "render/polygonMasks.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "support/littleEndian.h"
#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

class PolygonMasksTest : public ::testing::Test {
protected:
    void SetUp() override { resetRenderBackendForTests(); }
    void TearDown() override {
        maskBitmaps.clear();
        maskRasterTarget = nullptr;
        resetRenderBackendForTests();
    }
};

// Tips, horizontal edges, concave outlines, points off the picture, single points and lines.
TEST_F(PolygonMasksTest, FillsAsTheScanLineReferenceDoes) {
    ScratchFolder folder;
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/maskPolygon.py") + " cases " +
                         shellQuoted(folder.path().string())),
              0);
    int compared = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
        if (file.path().extension() != ".txt")
            continue;
        const std::string name = file.path().stem().string();
        const std::vector<uint8_t> text = folder.read(name + ".txt");
        std::istringstream in(std::string(text.begin(), text.end()));
        std::vector<int16_t> points;
        for (int v; in >> v;)
            points.push_back(int16_t(v));
        std::vector<uint8_t> pixels(64000, 0);
        maskRasterTarget = pixels.data();
        fillMaskPolygon(points.data(), int(points.size() / 2), 255);
        maskRasterTarget = nullptr;
        const std::string header = "P5\n320 200\n255\n";
        std::vector<uint8_t> pgm(header.begin(), header.end());
        pgm.insert(pgm.end(), pixels.begin(), pixels.end());
        folder.write(name + ".ours.pgm", pgm);
        EXPECT_EQ(
            runCommand("cmp -s " + shellQuoted(folder.file(name + ".pgm")) + " " + shellQuoted(folder.file(name + ".ours.pgm"))),
            0)
            << name;
        ++compared;
    }
    EXPECT_EQ(compared, 12);
}

TEST_F(PolygonMasksTest, NothingIsWrittenOutsideThePictureOrWithoutATarget) {
    std::vector<uint8_t> pixels(64000 + 64, 0x11); // guard bytes after the picture
    std::fill(pixels.begin(), pixels.begin() + 64000, 0);
    maskRasterTarget = pixels.data();
    plotMaskPixel(320, 0, 255);
    plotMaskPixel(0, 200, 255);
    drawMaskSpan(-50, 400, 199, 255);
    drawMaskLine(-100, -100, 500, 300, 255);
    EXPECT_EQ(pixels[199 * 320], 255);
    EXPECT_EQ(pixels[199 * 320 + 319], 255);
    for (size_t i = 64000; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], 0x11);
    maskRasterTarget = nullptr;
    plotMaskPixel(1, 1, 255); // no target: nothing, no crash
}

// A first-game camera record: at each view's offset a mask count, then per mask its zone count, the
// offset of its polygons from the count and its zones; the polygons: a count, then per polygon
// a point count and the points.
struct RecordMask {
    std::vector<std::vector<int16_t>> polygons; // x, y pairs
    int zones = 1;
    int polygonCountOverride = -1, pointCountOverride = -1;
};

std::vector<uint8_t> cameraRecord(const std::vector<std::vector<RecordMask>>& views, std::vector<uint16_t>& offsets) {
    std::vector<uint8_t> out(20, 0); // the camera's own values, not read here
    for (const auto& masks : views) {
        const size_t block = out.size();
        offsets.push_back(uint16_t(block));
        put16(out, uint16_t(masks.size()));
        std::vector<size_t> fixups;
        for (const RecordMask& mask : masks) {
            put16(out, uint16_t(mask.zones));
            fixups.push_back(out.size());
            put16(out, 0);
            for (int z = 0; z < mask.zones * 4; ++z)
                put16(out, 0);
        }
        for (size_t m = 0; m < masks.size(); ++m) {
            const uint16_t at = uint16_t(out.size() - block);
            set16(out, fixups[m], at);
            const RecordMask& mask = masks[m];
            put16(out, uint16_t(mask.polygonCountOverride >= 0 ? mask.polygonCountOverride : int(mask.polygons.size())));
            for (const auto& polygon : mask.polygons) {
                put16(out, uint16_t(mask.pointCountOverride >= 0 ? mask.pointCountOverride : int(polygon.size() / 2)));
                for (int16_t v : polygon)
                    put16(out, uint16_t(v));
            }
        }
    }
    return out;
}

TEST_F(PolygonMasksTest, CameraRecordMasksBecomeBitmapsAndTextures) {
    const std::vector<int16_t> square = {10, 10, 20, 10, 20, 20, 10, 20};
    const std::vector<int16_t> triangle = {100, 50, 120, 80, 80, 80};
    RecordMask both, none, three;
    both.polygons = {square, triangle};
    three.polygons = {triangle};
    three.zones = 3;
    std::vector<uint16_t> offsets;
    const auto record = cameraRecord({{both, none}, {three}}, offsets);
    buildCameraMasksFrom(record.data(), record.data() + record.size(), offsets.data(), int(offsets.size()), 2);
    buildMaskTextures();
    ASSERT_EQ(maskBitmaps.size(), 2u);
    ASSERT_EQ(maskBitmaps[0].size(), 2u);
    EXPECT_TRUE(isMaskPixelSet(0, 0, 15, 15));
    EXPECT_TRUE(isMaskPixelSet(0, 0, 100, 70));
    EXPECT_FALSE(isMaskPixelSet(0, 1, 15, 15)); // no polygons: an empty mask
    EXPECT_TRUE(isMaskPixelSet(1, 0, 100, 60));
    const MaskTexture& texture = maskTextures.at(0).at(0);
    EXPECT_EQ(texture.x1, 8); // the polygons' box widened by one, then by the back end's one
    EXPECT_EQ(texture.y1, 8);
    EXPECT_EQ(texture.x2, 123);
    EXPECT_EQ(texture.y2, 83);
    EXPECT_EQ(maskTextures.at(1).size(), 1u);
}

// Edges that run over the whole 16-bit range, and masks that share their polygons: the fill walks
// only the picture's rows of an edge (and a picture's height before it), and polygons read once
// for a camera are not filled again.
TEST_F(PolygonMasksTest, FarReachingEdgesAndSharedPolygonsCostOnlyThePicturesRows) {
    std::vector<int16_t> zigzag;
    for (int i = 0; i < 64; ++i)
        zigzag.push_back(int16_t(i * 5)), zigzag.push_back(int16_t(i % 2 ? 32767 : -32768));
    RecordMask far;
    far.polygons = {zigzag, zigzag, zigzag, zigzag};
    std::vector<uint16_t> offsets;
    auto record = cameraRecord({{far}}, offsets);
    maskEdgeRowsVisited = 0;
    buildCameraMasksFrom(record.data(), record.data() + record.size(), offsets.data(), int(offsets.size()), 0);
    const int64_t rowsOfOneMask = maskEdgeRowsVisited;
    const int64_t edges = 4 * 64;
    EXPECT_LE(rowsOfOneMask, edges * 2 * 200) << "rows walked for " << edges << " edges";

    constexpr int kMasks = 8;
    offsets.clear();
    record = cameraRecord({std::vector<RecordMask>(kMasks, far)}, offsets);
    // Every mask's polygons at the first mask's: each header is a zone count, the polygons' offset
    // and one zone of four words.
    for (int m = 1; m < kMasks; ++m)
        std::copy_n(&record[offsets[0] + 4], 2, &record[offsets[0] + 4 + size_t(m) * 12]);
    maskEdgeRowsVisited = 0;
    buildCameraMasksFrom(record.data(), record.data() + record.size(), offsets.data(), int(offsets.size()), 0);
    EXPECT_EQ(maskEdgeRowsVisited, rowsOfOneMask);
    ASSERT_EQ(maskBitmaps.at(0).size(), size_t(kMasks));
    // Every mask the same bitmap, with the polygons' box.
    for (int m = 0; m < kMasks; ++m) {
        EXPECT_TRUE(maskBitmaps[0][size_t(m)].pixels == maskBitmaps[0][0].pixels) << "mask " << m;
        EXPECT_EQ(maskBitmaps[0][size_t(m)].x2, 315) << "mask " << m;
        EXPECT_TRUE(maskBitmaps[0][size_t(m)].textured) << "mask " << m;
    }
    EXPECT_GT(std::count(maskBitmaps[0][0].pixels.begin(), maskBitmaps[0][0].pixels.end(), 255), 1000);
}

// Counts above the games' limits are refused as the games did; data past the record skips that mask
// (or the rest of the view), with a line, and leaves the others.
TEST_F(PolygonMasksTest, DamagedCountsAndOffsetsSkipTheirMask) {
    const std::vector<int16_t> square = {10, 10, 20, 10, 20, 20, 10, 20};
    RecordMask good, tooManyPolygons, tooManyPoints;
    good.polygons = tooManyPolygons.polygons = tooManyPoints.polygons = {square};
    tooManyPolygons.polygonCountOverride = 257;
    tooManyPoints.pointCountOverride = 65;
    std::vector<uint16_t> offsets;
    auto record = cameraRecord({{tooManyPolygons, tooManyPoints, good}}, offsets);
    std::string log = captureLog(
        [&] { buildCameraMasksFrom(record.data(), record.data() + record.size(), offsets.data(), int(offsets.size()), 4); });
    buildMaskTextures();
    ASSERT_EQ(maskBitmaps.at(0).size(), 3u);
    EXPECT_FALSE(isMaskPixelSet(0, 0, 15, 15));
    EXPECT_FALSE(isMaskPixelSet(0, 1, 15, 15));
    EXPECT_TRUE(isMaskPixelSet(0, 2, 15, 15));
    EXPECT_EQ(countOf(log, "[MASK] Warning: invalid numMaskPoly 257 for camera 4 mask 0"), 1) << log;
    EXPECT_EQ(countOf(log, "[MASK] Warning: invalid numPoints 65 for camera 4 mask 1 poly 0"), 1) << log;
    EXPECT_EQ(maskTextures.at(0).size(), 3u); // only the last one made a texture
    EXPECT_EQ(maskTextures[0][0].x2, 0);
    EXPECT_EQ(maskTextures[0][2].x2, 23);

    // A mask count above 256 skips the view.
    offsets.clear();
    record = cameraRecord({{good}}, offsets);
    record[offsets[0]] = 1, record[offsets[0] + 1] = 1; // 257
    log = captureLog([&] { buildCameraMasksFrom(record.data(), record.data() + record.size(), offsets.data(), 1, 4); });
    EXPECT_EQ(countOf(log, "[MASK] Warning: invalid numMask 257 for camera 4 room 0"), 1) << log;
    EXPECT_TRUE(maskBitmaps.at(0).empty());

    // The record cut inside the last polygon: that mask is skipped; a view offset past the end skips the view.
    offsets.clear();
    record = cameraRecord({{good, good}}, offsets);
    record.resize(record.size() - 3);
    offsets.push_back(uint16_t(record.size() + 40));
    log = captureLog([&] { buildCameraMasksFrom(record.data(), record.data() + record.size(), offsets.data(), 2, 4); });
    EXPECT_TRUE(isMaskPixelSet(0, 0, 15, 15));
    EXPECT_FALSE(isMaskPixelSet(0, 1, 15, 15));
    EXPECT_EQ(countOf(log, "polygon 0 of mask 1 (camera 4, room view 0) reaches past the camera record"), 1) << log;
    EXPECT_EQ(countOf(log, "masks of room view 1 lie past the record of camera 4"), 1) << log;
}

} // namespace
