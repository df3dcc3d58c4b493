// The mask export over small archives of the test's own, for the three ways the games keep their
// masks: each mask a 320 x 200 grey PNG (ffprobe) whose pixels python3 decodes to the record's
// spans, and beside it a guide that tints the masked pixels of the camera's picture red.
#include "exportKit.h"

#include "support/logCapture.h"

#include <cstring>

using namespace exportKit;

namespace {

void putU16At(Bytes& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value), bytes[at + 1] = uint8_t(value >> 8);
}
void addU16(Bytes& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value)), bytes.push_back(uint8_t(value >> 8));
}
void addU32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// A run-length record: head (x, y, three words, row count), each row one span (skip, length).
Bytes maskRecord(int x, int y, int rows, int skip, int length, const uint16_t words[3] = nullptr) {
    Bytes record;
    addU16(record, uint32_t(x));
    addU16(record, uint32_t(y));
    for (int i = 0; i < 3; ++i)
        addU16(record, words ? words[i] : 0);
    addU16(record, uint32_t(rows));
    for (int r = 0; r < rows; ++r) {
        addU16(record, 1);
        record.push_back(uint8_t(skip)), record.push_back(uint8_t(length));
    }
    return record;
}

// What such a record covers.
Bytes recordPixels(int x, int y, int rows, int skip, int length) {
    Bytes mask(64000, 0);
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < length; ++i) {
            const int64_t at = int64_t(y + r) * 320 + x + skip + i;
            if (at >= 0 && at < 64000)
                mask[size_t(at)] = 255;
        }
    return mask;
}

// One MASK entry: one group of records.
Bytes maskEntry(const std::vector<Bytes>& records) {
    Bytes entry;
    addU32(entry, 4);
    Bytes group;
    uint32_t offset = uint32_t(records.size() * 4);
    for (const Bytes& record : records) {
        addU32(group, offset);
        offset += uint32_t(record.size());
    }
    for (const Bytes& record : records)
        group.insert(group.end(), record.begin(), record.end());
    return entry + group;
}

class MaskExport : public ExportTest {
protected:
    int run() {
        startMaskExport();
        return waitForEnd(getMaskExportState);
    }
    void expectMask(const std::string& name, const Bytes& pixels) {
        SCOPED_TRACE(name);
        EXPECT_EQ(probePicture("masks/" + name), "320,200,gray");
        const std::vector<PngPixels> decoded = decode({"masks/" + name});
        EXPECT_EQ(decoded[0].channels, 1);
        EXPECT_TRUE(decoded[0].pixels == pixels);
    }
};

TEST_F(MaskExport, MaskEntriesOfTheLaterGamesWriteEachWholeRecord) {
    gameId = VELD3;
    const Bytes palette = randomPalette(1, 64), picture = randomPicture(2);
    PakWriter cameras, resources;
    cameras.addStored(picture + palette);
    data.writePak("CAMERA00", cameras);
    for (int i = 0; i < 4; ++i)
        resources.addStored(i == 3 ? palette : Bytes(10));
    data.writePak("OBR_RESS", resources);
    // Camera 0: 200 rows written, 201 not, and a record whose last row lies past the entry.
    Bytes cut = maskEntry({maskRecord(10, 0, 200, 2, 3), maskRecord(0, 0, 201, 0, 1), maskRecord(5, 5, 2, 1, 1)});
    cut.resize(cut.size() - 1);
    PakWriter masks;
    masks.addStored(cut);
    masks.addStored(maskEntry({maskRecord(300, 190, 12, 15, 30)})); // camera 1: no picture, spans past the picture's end
    data.writePak("MASK00", masks);

    int state = 0;
    const std::string log = captureLog([&] { state = run(); });
    ASSERT_EQ(state, ExportDone);
    EXPECT_EQ(countOf(log, "[PAK]"), 0) << "a camera without a picture is passed over without a message:\n" << log;
    EXPECT_EQ(getMaskExportCount(), 2);
    expectMask("CAMERA00_000_mask_0_0.png", recordPixels(10, 0, 200, 2, 3));
    expectMask("CAMERA00_001_mask_0_0.png", recordPixels(300, 190, 12, 15, 30));
    EXPECT_FALSE(isExported("masks/CAMERA00_000_mask_0_1.png"));
    EXPECT_FALSE(isExported("masks/CAMERA00_000_mask_0_2.png"));
    EXPECT_TRUE(isExported("masks_guides/CAMERA00_000_mask_0_0_guide.png"));
    EXPECT_FALSE(isExported("masks_guides/CAMERA00_001_mask_0_0_guide.png"));
    EXPECT_EQ(probePicture("masks_guides/CAMERA00_000_mask_0_0_guide.png"), "320,200,rgb24");
}

TEST_F(MaskExport, TheFifthGameSkipsItsPlaceholdersAndNamesMasksByRoom) {
    gameId = ORVANE;
    const Bytes palette = randomPalette(3), picture = randomPicture(4);
    PakWriter cameras, resources, masks;
    cameras.addStored(picture + palette);
    data.writePak("CAMERA00", cameras);
    for (int i = 0; i < 4; ++i)
        resources.addStored(i == 3 ? palette : Bytes(10));
    data.writePak("OBR_RESS", resources);
    const uint16_t placeholder[3] = {319, 199, 320};
    masks.addStored(maskRecord(0, 1, 1, 0, 5, placeholder));
    for (int c = 1; c < 23; ++c)
        masks.addStored(Bytes(11)); // shorter than a head
    masks.addStored(maskRecord(40, 50, 20, 1, 9));
    masks.addStored(maskRecord(0, 0, 201, 0, 1));
    data.writePak("MK000000", masks);

    int state = 0;
    const std::string log = captureLog([&] { state = run(); });
    ASSERT_EQ(state, ExportDone);
    EXPECT_EQ(countOf(log, "[PAK]"), 0) << "a camera without a second picture is passed over without a message:\n" << log;
    EXPECT_EQ(getMaskExportCount(), 1);
    expectMask("CAMERA00_000_mask_2_3.png", recordPixels(40, 50, 20, 1, 9));
    EXPECT_FALSE(isExported("masks/CAMERA00_000_mask_0_0.png"));
    EXPECT_FALSE(isExported("masks/CAMERA00_000_mask_2_4.png"));
    EXPECT_TRUE(isExported("masks_guides/CAMERA00_000_mask_2_3_guide.png"));
}

// A camera record of the first game with one room view of one mask of one polygon.
Bytes cameraRecord(const std::vector<int16_t>& points, uint32_t polygonOffsetShift = 0) {
    Bytes record(22 + 12, 0);
    putU16At(record, 18, 1);
    putU16At(record, 22, uint32_t(record.size())); // the mask block follows the view
    addU16(record, 1); // one mask
    addU16(record, 1); // one zone record...
    addU16(record, uint32_t(4 + 8 + 2 + polygonOffsetShift));
    for (int i = 0; i < 4; ++i)
        addU16(record, 0); // ...not read
    addU16(record, 1); // one polygon
    addU16(record, uint32_t(points.size() / 2));
    for (int16_t value : points)
        addU16(record, uint16_t(value));
    return record;
}

TEST_F(MaskExport, TheFirstGamesPolygonsAreWrittenForEveryPictureOfTheCamera) {
    gameId = VELD1;
    Bytes palette = randomPalette(5);
    palette[15] = 90, palette[16] = 60, palette[17] = 30; // colour 5
    const Bytes flat(64000, 5);
    PakWriter cameras, resources, floor;
    cameras.addStored(flat);
    cameras.addStored(flat);
    data.writePak("CAMERA07", cameras);
    for (int i = 0; i < 17; ++i)
        resources.addStored(i == 3 ? palette : i >= 15 ? flat : Bytes(10));
    data.writePak("OBR_RESS", resources);
    // Camera 0 draws a box; camera 1's polygon list lies past the floor's data: left out whole.
    const Bytes box = cameraRecord({20, 30, 60, 30, 60, 50, 20, 50});
    const Bytes overrun = cameraRecord({1, 1, 5, 1, 5, 5}, 400);
    Bytes table;
    addU32(table, 8);
    addU32(table, uint32_t(8 + box.size()));
    floor.addStored(Bytes(4));
    floor.addStored(table + box + overrun);
    data.writePak("ETAGE07", floor);

    ASSERT_EQ(run(), ExportDone);
    EXPECT_EQ(getMaskExportCount(), 2);
    EXPECT_FALSE(isExported("masks/CAMERA07_001_mask_0_0.png"));
    const std::vector<PngPixels> decoded =
        decode({"masks/CAMERA07_000_mask_0_0.png", "masks/OBR_RESS_015_mask_0_0.png", "masks_guides/CAMERA07_000_mask_0_0_guide.png",
                "masks_guides/OBR_RESS_015_mask_0_0_guide.png"});
    EXPECT_TRUE(decoded[0].pixels == decoded[1].pixels);
    const Bytes& mask = decoded[0].pixels;
    ASSERT_EQ(mask.size(), 64000u);
    EXPECT_EQ(mask[40 * 320 + 40], 255);
    EXPECT_EQ(mask[10 * 320 + 10], 0);
    EXPECT_EQ(mask[40 * 320 + 70], 0);
    // The guides: colour (90, 60, 30) becomes (200, 20, 10) under the mask and stays elsewhere.
    for (int g : {2, 3}) {
        ASSERT_EQ(decoded[size_t(g)].pixels.size(), 192000u);
        bool same = true;
        for (size_t p = 0; p < 64000; ++p) {
            const uint8_t* rgb = &decoded[size_t(g)].pixels[p * 3];
            const uint8_t want[3] = {uint8_t(mask[p] ? 200 : 90), uint8_t(mask[p] ? 20 : 60), uint8_t(mask[p] ? 10 : 30)};
            same = same && std::memcmp(rgb, want, 3) == 0;
        }
        EXPECT_TRUE(same) << "guide " << g;
    }
}

TEST_F(MaskExport, AMasksFolderThatCannotBeMadeFailsIt) {
    gameId = VELD2;
    std::string folder = getExportsFolder();
    work.write(folder + "masks", std::string("a file where the folder goes"));
    LogCapture log;
    ASSERT_EQ(run(), ExportFailed);
    EXPECT_NE(log.text().find("[MAIN] Mask export: cannot create " + folder + "masks/"), std::string::npos);
}

} // namespace
