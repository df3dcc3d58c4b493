// Run-length masks against an independent python writer and decoder, and the masks of the games'
// mask archives.
#include "data/data.h"
#include "render/maskBitmap.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "support/dataFolder.h"
#include "support/littleEndian.h"
#include "support/logCapture.h"
#include "support/scratchFolder.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> pgmOf(const MaskBitmap& bitmap) {
    const std::string header = "P5\n320 200\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), bitmap.pixels.begin(), bitmap.pixels.end());
    return out;
}

class MaskBitmapTest : public ::testing::Test {
protected:
    void SetUp() override { resetRenderBackendForTests(); }
    void TearDown() override {
        maskBitmaps.clear();
        resetRenderBackendForTests();
    }
};

// Every fixture entry decoded by both: the same pictures, byte for byte, and no more of them.
TEST_F(MaskBitmapTest, DecodesAsThePythonDecoderDoes) {
    ScratchFolder folder;
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/maskRle.py") + " cases " +
                         shellQuoted(folder.path().string())),
              0);
    int compared = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
        if (file.path().extension() != ".bin")
            continue;
        const std::string name = file.path().stem().string();
        const std::vector<uint8_t> entry = folder.read(name + ".bin");
        const std::string log = captureLog([&] { decodeMaskEntry(entry.data(), int(entry.size()), "MASK00", 0); });
        buildMaskTextures();
        int ours = 0;
        for (size_t v = 0; v < maskBitmaps.size(); ++v)
            for (size_t m = 0; m < maskBitmaps[v].size(); ++m, ++ours) {
                const std::string stem = name + "-" + std::to_string(v) + "-" + std::to_string(m);
                folder.write(stem + ".ours.pgm", pgmOf(maskBitmaps[v][m]));
                EXPECT_EQ(runCommand("cmp -s " + shellQuoted(folder.file(stem + ".pgm")) + " " +
                                     shellQuoted(folder.file(stem + ".ours.pgm"))),
                          0)
                    << stem;
                EXPECT_EQ(maskTextures.at(v).size(), maskBitmaps[v].size()) << stem;
                ++compared;
            }
        int theirs = 0;
        for (const auto& pgm : std::filesystem::directory_iterator(folder.path())) {
            const std::string stem = pgm.path().filename().string();
            if (stem.rfind(name + "-", 0) == 0 && stem.find(".ours.") == std::string::npos)
                ++theirs;
        }
        EXPECT_EQ(ours, theirs) << name;
    }
    EXPECT_EQ(compared, 8);
}

TEST_F(MaskBitmapTest, HeadersRowsAndPixelTests) {
    // A record of no rows keeps its header box; a record shorter than its header is an empty mask.
    const uint8_t noRows[] = {40, 0, 50, 0, 90, 0, 60, 0, 3, 0, 0, 0};
    MaskBitmap bitmap;
    decodeMaskBitmap(bitmap, noRows, noRows + sizeof noRows);
    EXPECT_EQ(bitmap.x1, 40);
    EXPECT_EQ(bitmap.y2, 60);
    EXPECT_EQ(bitmap.word, 3);
    EXPECT_EQ(bitmap.rowCount, 0);
    EXPECT_EQ(std::count(bitmap.pixels.begin(), bitmap.pixels.end(), 255), 0);
    decodeMaskBitmap(bitmap, noRows, noRows + 11);
    EXPECT_EQ(bitmap.x1, 0);
    EXPECT_EQ(bitmap.word, 1);
    EXPECT_EQ(bitmap.rowCount, 1);

    // One view, one mask of one row: pixels 12..14 of row 3.
    const uint8_t entry[] = {4, 0, 0, 0, 4, 0, 0, 0, 10, 0, 3, 0, 20, 0, 3, 0, 1, 0, 1, 0, 1, 0, 2, 3};
    decodeMaskEntry(entry, int(sizeof entry), "MASK00", 0);
    struct Case {
        int view, mask, x, y;
        bool set;
    };
    const Case cases[] = {{0, 0, 12, 3, true},    {0, 0, 14, 3, true},  {0, 0, 15, 3, false},  {0, 0, 11, 3, false},
                          {0, 1, 12, 3, false},   {1, 0, 12, 3, false}, {-1, 0, 12, 3, false}, {0, 0, 320, 3, false},
                          {0, 0, 12, 200, false}, {0, 0, -1, 3, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isMaskPixelSet(c.view, c.mask, c.x, c.y), c.set) << c.view << " " << c.mask << " " << c.x << "," << c.y;
}

// Offsets that point outside the entry leave that mask empty, with a line, and the others whole.
TEST_F(MaskBitmapTest, OffsetsOutsideTheEntryLeaveThatMaskEmpty) {
    std::vector<uint8_t> entry = {8, 0, 0, 0, 200, 0, 0, 0, // two views, the second past the end
                                  8, 0, 0, 0, 250, 0, 0, 0, // view 0: two masks, the second past the end
                                  0, 0, 0, 0, 0,   0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 4};
    const std::string log = captureLog([&] { decodeMaskEntry(entry.data(), int(entry.size()), "MASK03", 7); });
    ASSERT_EQ(maskBitmaps.size(), 2u);
    ASSERT_EQ(maskBitmaps[0].size(), 2u);
    EXPECT_TRUE(maskBitmaps[1].empty());
    EXPECT_TRUE(isMaskPixelSet(0, 0, 3, 0));
    EXPECT_FALSE(isMaskPixelSet(0, 1, 3, 0));
    EXPECT_EQ(countOf(log, "[MASK] Warning: MASK03 entry 7: room view 1 lies past the entry"), 1) << log;
    EXPECT_EQ(countOf(log, "[MASK] Warning: MASK03 entry 7: mask 1 of room view 0 lies past the entry"), 1) << log;
}

// A table of views announcing more than the entry holds is cut to the entry.
TEST_F(MaskBitmapTest, ATableLongerThanTheEntryIsCut) {
    const uint8_t entry[] = {0, 1, 0, 0, 4, 0}; // first offset 256: 64 views announced in 6 bytes
    captureLog([&] { decodeMaskEntry(entry, int(sizeof entry), "MASK00", 0); });
    EXPECT_EQ(maskBitmaps.size(), 1u);
}

// Damaged tables can announce masks by the thousand from a few bytes (every view and every mask at
// one record): a camera keeps at most 256, and says so.
TEST_F(MaskBitmapTest, ACameraKeepsAtMostTwoHundredFiftySixMasks) {
    std::vector<uint8_t> entry;
    for (int v = 0; v < 4; ++v)
        put32(entry, 16);
    for (int m = 0; m < 100; ++m)
        put32(entry, 400);
    const std::vector<uint8_t> record = {1, 0, 1, 0, 9, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 9};
    entry.insert(entry.end(), record.begin(), record.end());
    const std::string log = captureLog([&] { decodeMaskEntry(entry.data(), int(entry.size()), "MASK05", 2); });
    ASSERT_EQ(maskBitmaps.size(), 4u);
    EXPECT_EQ(maskBitmaps[0].size(), 100u);
    EXPECT_EQ(maskBitmaps[1].size(), 100u);
    EXPECT_TRUE(maskBitmaps[2].empty());
    EXPECT_TRUE(isMaskPixelSet(1, 99, 5, 1));
    EXPECT_EQ(countOf(log, "[MASK] Warning: MASK05 entry 2: room view 2 announces 100 masks, more than the 256 a camera keeps"),
              1)
        << log;
}

class CameraMaskArchives : public MaskBitmapTest {
protected:
    void SetUp() override {
        MaskBitmapTest::SetUp();
        resetFileLayerForTests();
        previousGame = gameId;
        previousCVars = CVars;
        previousIds = cvarIdTable;
        forgetWindowsEditionCameras();
    }
    void TearDown() override {
        gameId = previousGame;
        CVars = previousCVars;
        cvarIdTable = previousIds;
        floorCameras.clear();
        currentFloor = 0;
        forgetWindowsEditionCameras();
        resetFileLayerForTests();
        MaskBitmapTest::TearDown();
    }
    GameId previousGame = VELD1;
    std::vector<int16_t> previousCVars;
    const int32_t* previousIds = nullptr;
};

std::vector<uint8_t> oneRowMask(int x, int y, int length) {
    return {uint8_t(x), 0, uint8_t(y), 0, uint8_t(x + length), 0, uint8_t(y), 0, 1, 0, 1, 0, 1, 0, 0, uint8_t(length)};
}

std::vector<uint8_t> entryOfOneMask(int x, int y, int length) {
    std::vector<uint8_t> out = {4, 0, 0, 0, 4, 0, 0, 0};
    const auto record = oneRowMask(x, y, length);
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

// Which archive the masks come from: NASK while the game's constant says so, MASK otherwise; an
// entry that cannot be loaded leaves no masks with a warning, and so does one read past the
// archive's table (an empty buffer).
TEST_F(CameraMaskArchives, TheSecondMaskArchiveWhileTheConstantAsks) {
    DataFolder folder;
    resetFileLayerForTests();
    PakWriter mask, nask;
    mask.addStored(entryOfOneMask(10, 10, 5));
    nask.addStored(entryOfOneMask(50, 50, 5));
    PakWriterEntry beyondFile; // 1: a header stating more bytes than the file holds
    beyondFile.data = entryOfOneMask(50, 50, 5);
    beyondFile.packedSize = 0x100000;
    nask.add(beyondFile);
    folder.writePak("MASK01", mask);
    folder.writePak("NASK01", nask);
    gameId = VELD3;
    currentFloor = 1;
    CVars.assign(12, 0);
    readCameraMasks(0);
    EXPECT_TRUE(isMaskPixelSet(0, 0, 10, 10));
    CVars[11] = 1;
    readCameraMasks(0);
    EXPECT_FALSE(isMaskPixelSet(0, 0, 10, 10));
    EXPECT_TRUE(isMaskPixelSet(0, 0, 50, 50));
    const std::string log = captureLog([] { readCameraMasks(1); });
    EXPECT_EQ(countOf(log, "[MASK] Warning: loadPak returned NULL for NASK01 index 1"), 1) << log;
    EXPECT_TRUE(maskBitmaps.empty());
    EXPECT_TRUE(maskTextures.empty());
    readCameraMasks(0);
    ASSERT_TRUE(isMaskPixelSet(0, 0, 50, 50));
    const std::string pastTable = captureLog([] { readCameraMasks(4); });
    EXPECT_EQ(countOf(pastTable, "[PAK] Warning: DOS buffer skipover - loadPak index 4 for 'NASK01' (numFiles=2)"), 1)
        << pastTable;
    EXPECT_TRUE(maskBitmaps.empty());
    EXPECT_TRUE(maskTextures.empty());
}

// The fifth game: one record per entry of MKffcc00, ten entries per room view; masks past the
// archive or past a view's tenth are empty and counted once.
TEST_F(CameraMaskArchives, FifthGameMasksTenPerViewAndTheMissingCounted) {
    DataFolder folder;
    resetFileLayerForTests();
    PakWriter masks;
    for (int i = 0; i < 12; ++i)
        masks.addStored(oneRowMask(i * 20, 0, 4));
    folder.writePak("MK020300", masks);
    gameId = ORVANE;
    CVars.assign(size_t(cvarCountForGame(ORVANE)), 0);
    currentFloor = 2;
    floorCameras.assign(4, FloorCamera{});
    floorCameras[3].roomViews.resize(2);
    floorCameras[3].roomViews[0].masks.resize(12);
    floorCameras[3].roomViews[1].masks.resize(3);
    const std::string log = captureLog([] { readCameraMasks(3); });
    ASSERT_EQ(maskBitmaps.size(), 2u);
    ASSERT_EQ(maskBitmaps[0].size(), 12u);
    EXPECT_TRUE(isMaskPixelSet(0, 9, 180, 0));
    EXPECT_FALSE(isMaskPixelSet(0, 10, 200, 0)); // the view's eleventh: not in the file
    EXPECT_TRUE(isMaskPixelSet(1, 0, 200, 0));   // entry 10
    EXPECT_TRUE(isMaskPixelSet(1, 1, 220, 0));   // entry 11
    EXPECT_FALSE(isMaskPixelSet(1, 2, 240, 0));  // entry 12: past the archive
    EXPECT_EQ(countOf(log, "[MASK] MK020300: 3 masks of the camera are not in the file"), 1) << log;
}

} // namespace
