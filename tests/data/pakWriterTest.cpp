// The test PAK writer and the independent python3 writer must agree byte for byte, so that
// either can stand as the reference for the archive reader.
#include "support/hex.h"
#include "support/missingTools.h"
#include "support/pakWriter.h"
#include "support/rawDeflate.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

// Feeds both writers four entries that take different paths: stored, deflated, of another method,
// and with sizes set to zero. The JSON spec must mirror the calls before it in order, since the
// two outputs are compared whole.
TEST(PakWriter, AgreesWithThePythonWriter) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    const std::string text = "The quick brown fox jumps over the lazy dog, again and again and again.";
    const std::vector<uint8_t> stored = {1, 2, 3, 4, 5, 250, 0, 7};

    PakWriter pak;
    pak.addStored(stored, "FIRST");
    // The python side gets the plain text and a deflate flag, so the comparison also needs both
    // compressors to give identical bytes.
    PakWriterEntry deflated;
    deflated.data = rawDeflate(text);
    deflated.method = 4;
    deflated.unpackedSize = uint32_t(text.size());
    pak.add(deflated);
    PakWriterEntry unknown;
    unknown.data = {9, 9, 9};
    unknown.method = 2;
    unknown.extraSize = 12;
    pak.add(unknown);
    PakWriterEntry zeroSizes;
    zeroSizes.packedSize = 0;
    zeroSizes.unpackedSize = 0;
    zeroSizes.info = 6;
    pak.add(zeroSizes);
    pak.setTrailingEmptySlots(2);

    ScratchFolder folder;
    folder.write("spec.json", R"({"trailingEmptySlots": 2, "entries": [
        {"data": ")" + hex(stored) +
                                  R"(", "name": "FIRST"},
        {"text": ")" + text + R"(", "deflate": true},
        {"data": "090909", "method": 2, "extraSize": 12},
        {"data": "", "packedSize": 0, "unpackedSize": 0, "info": 6}]})");
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/pakWriter.py") + " " +
                         shellQuoted(folder.file("PY.PAK")) + " " + shellQuoted(folder.file("spec.json"))),
              0);
    EXPECT_EQ(folder.read("PY.PAK"), pak.bytes());
}

TEST(PakWriter, TableEndsWhereTheFirstEntryBegins) {
    PakWriter pak;
    pak.addStored({42});
    const std::vector<uint8_t> b = pak.bytes();
    // Index 4 is read next, so a shorter result ends the test instead of reading past the vector.
    ASSERT_GE(b.size(), 8u);
    EXPECT_EQ(b[4], 8); // one slot: the first entry starts at byte 8
    // 25 bytes in all: 8 before the entry, 16 that go with an unnamed entry, and the single data
    // byte.
    EXPECT_EQ(b.size(), 8u + 16u + 1u);
}
