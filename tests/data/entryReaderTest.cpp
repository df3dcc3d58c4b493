// The one bounded reader of bytes: sequential and positioned reads, both byte orders, ranges, and
// how a failure shows; and its counterpart, the byte writers, against python3's struct module.
#include "data/byteWriters.h"
#include "data/entryReader.h"

#include "support/hex.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first six bytes count up, so a wrong byte order or offset changes the value read. The last
// two have their top bit set, for the signed reads: FE FF is -2 as a little-endian 16-bit number.
const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFE, 0xFF};

TEST(EntryReader, NumbersReadInEitherByteOrder) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to this plain pointer. Each widens its result
        // to 32 bits, so one table can hold every width.
        uint32_t (*read)(EntryReader&);
        uint32_t expected;
    };
    // Signed rows compare as 32-bit patterns: the 16-bit one goes through int32_t first, so -2
    // becomes 0xFFFFFFFE and not 0x0000FFFE. Rows with an offset read there directly: three bytes
    // at 1 are 02 03 04, little-endian 0x040302.
    const Case cases[] = {
        {"u8", [](EntryReader& r) { return uint32_t(r.u8()); }, 0x01},
        {"u16", [](EntryReader& r) { return uint32_t(r.u16()); }, 0x0201},
        {"u32", [](EntryReader& r) { return r.u32(); }, 0x04030201},
        {"u16be", [](EntryReader& r) { return uint32_t(r.u16be()); }, 0x0102},
        {"u32be", [](EntryReader& r) { return r.u32be(); }, 0x01020304},
        {"s16 at 6", [](EntryReader& r) { return uint32_t(int32_t(r.s16At(6))); }, uint32_t(-2)},
        {"s32 at 4", [](EntryReader& r) { return uint32_t(r.s32At(4)); }, 0xFFFE0605},
        {"u24 at 1", [](EntryReader& r) { return r.u24At(1); }, 0x040302},
        {"u16be at 6", [](EntryReader& r) { return uint32_t(r.u16beAt(6)); }, 0xFEFF},
        {"u32be at 4", [](EntryReader& r) { return r.u32beAt(4); }, 0x0506FEFF},
    };
    for (const Case& c : cases) {
        // Each row needs a new reader, because the sequential rows expect to start at byte 0.
        EntryReader in(kBytes.data(), kBytes.size());
        EXPECT_EQ(c.read(in), c.expected) << c.what;
        EXPECT_FALSE(in.failed) << c.what;
    }
}

TEST(EntryReader, ASequentialReadPastTheEndFailsAndEveryLaterOneGivesZero) {
    EntryReader in(kBytes.data(), kBytes.size());
    EXPECT_TRUE(in.skip(6));
    EXPECT_EQ(in.u32(), 0u); // two bytes left
    EXPECT_TRUE(in.failed);
    EXPECT_EQ(in.position, 6u) << "a failed read does not move";
    // One byte would still fit at position 6; it is refused because the earlier failure sticks.
    EXPECT_EQ(in.u8(), 0);
    EXPECT_EQ(in.remaining(), 0u);
    // After a failure even a request for no bytes is refused, and seeking back to the start does
    // not clear it.
    EXPECT_FALSE(in.has(0));
    EXPECT_FALSE(in.seek(0));
    uint8_t byte = 7;
    // A refused copy must not touch its destination, so the 7 stays.
    EXPECT_FALSE(in.copy(&byte, 1));
    EXPECT_EQ(byte, 7);
}

// A record read by offsets keeps the fields it holds after one of its blocks lay outside.
TEST(EntryReader, ReadsAtAnOffsetCheckOnlyTheirOwnBytes) {
    EntryReader in(kBytes.data(), kBytes.size());
    // Byte 7 exists but byte 8 does not: a value that is only partly inside reads as zero, not as
    // its half.
    EXPECT_EQ(in.u16At(7), 0);
    EXPECT_TRUE(in.failed);
    // The reader has already failed, yet reads at an offset still work. Only the sequential calls
    // are stopped by the flag.
    EXPECT_EQ(in.u16At(0), 0x0201);
    EXPECT_EQ(in.u8At(7), 0xFF);
    // Adding the four bytes to this offset would wrap round to 2, which looks inside the eight
    // bytes, so the bound cannot be checked by a plain sum.
    EXPECT_EQ(in.u32At(size_t(-2)), 0u) << "an offset near the top of the range does not wrap";
    EXPECT_EQ(in.bytesAt(8, 1), nullptr);
    EXPECT_NE(in.bytesAt(8, 0), nullptr) << "nothing at the very end is inside";
    EXPECT_EQ(in.position, 0u);
    EXPECT_TRUE(in.holds(4, 4));
    // 5 + 4 is 9, one more than the size. Offset 9 lies outside even for a count of zero, while
    // offset 8 with zero bytes is still inside.
    EXPECT_FALSE(in.holds(5, 4));
    EXPECT_FALSE(in.holds(9, 0));
}

TEST(EntryReader, RangesAreCutToTheBytesThere) {
    const EntryReader whole(kBytes.data(), kBytes.size());
    struct Case {
        size_t offset, count, size;
        uint8_t first;
    };
    // Asking for 10 bytes at 6 leaves the 2 that exist; a range that starts at the end or beyond
    // it is empty, not an error.
    const Case cases[] = {{2, 3, 3, 0x03}, {6, 10, 2, 0xFE}, {8, 4, 0, 0}, {20, 1, 0, 0}};
    for (const Case& c : cases) {
        EntryReader part = whole.range(c.offset, c.count);
        EXPECT_EQ(part.size, c.size) << c.offset;
        EXPECT_EQ(part.u8(), c.first) << c.offset;
        // A single byte is read from each part, so the part fails exactly when it is empty.
        EXPECT_EQ(part.failed, c.size == 0) << c.offset;
    }
    // Each part keeps its own failure flag, so the failed reads of the empty parts do not reach
    // the reader they were cut from.
    EXPECT_FALSE(whole.failed);
}

TEST(EntryReader, MovesTakesAndCopiesWithinTheBytes) {
    EntryReader in(kBytes.data(), kBytes.size());
    EXPECT_TRUE(in.seek(8)) << "the end itself is a place";
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_TRUE(in.seek(2));
    // The calls from here on share one position: take moves it from 2 to 4, copy to 6, and
    // readSome to the end at 8.
    const uint8_t* taken = in.take(2);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken[0], 0x03);
    uint8_t copied[2] = {};
    EXPECT_TRUE(in.copy(copied, 2));
    EXPECT_EQ(copied[1], 0x06);
    uint8_t some[8] = {};
    // Unlike copy, which gives all or nothing, readSome accepts a request for 8 bytes with 2 left
    // and returns how many it gave.
    EXPECT_EQ(in.readSome(some, sizeof some), 2u) << "a stream's read gives what is left";
    EXPECT_EQ(some[1], 0xFF);
    EXPECT_EQ(in.readSome(some, 1), 0u);
    EXPECT_FALSE(in.failed) << "reading what is left is no failure";
    EXPECT_FALSE(in.seek(9));
    EXPECT_TRUE(in.failed);
}

TEST(EntryReader, NoBytesReadAsAnEmptyEntry) {
    // A null pointer overrides the stated size of 100: the reader counts as empty, so no read can
    // follow the pointer.
    EntryReader in(nullptr, 100);
    EXPECT_EQ(in.size, 0u);
    EXPECT_EQ(in.u16(), 0);
    EXPECT_TRUE(in.failed);
}

TEST(ByteWriters, WriteWhatPythonsStructPacksAndTheReaderReadsBack) {
    struct Case {
        const char* format; // python3 struct format of the value
        uint32_t value;
        void (*put)(uint8_t*, uint32_t);
        void (*append)(std::vector<uint8_t>&, uint32_t);
        uint32_t (*readBack)(EntryReader&);
    };
    const Case cases[] = {
        {"<H", 0x0201, putU16, appendU16, [](EntryReader& r) { return uint32_t(r.u16()); }},
        {"<H", 0xFFFE, putU16, appendU16, [](EntryReader& r) { return uint32_t(r.u16()); }},
        {"<I", 0x04030201, putU32, appendU32, [](EntryReader& r) { return r.u32(); }},
        {"<I", 0xFFFFFFFE, putU32, appendU32, [](EntryReader& r) { return r.u32(); }},
        {">H", 0x0102, putU16be, appendU16be, [](EntryReader& r) { return uint32_t(r.u16be()); }},
        {">H", 0x80FF, putU16be, appendU16be, [](EntryReader& r) { return uint32_t(r.u16be()); }},
        {">I", 0x01020304, putU32be, appendU32be, [](EntryReader& r) { return r.u32be(); }},
        {">I", 0xFEDC0080, putU32be, appendU32be, [](EntryReader& r) { return r.u32be(); }},
    };
    // The script prints one line of hex per case in table order, so one python run serves all of
    // them and the loop below can match lines to cases.
    std::string script = "import struct\n";
    for (const Case& c : cases)
        script += "print(struct.pack('" + std::string(c.format) + "', " + std::to_string(c.value) + ").hex())\n";
    ScratchFolder folder;
    folder.write("pack.py", script);
    const std::string packed = commandOutput("python3 " + shellQuoted(folder.file("pack.py")));
    size_t line = 0;
    for (const Case& c : cases) {
        const std::string what = std::string(c.format) + " " + std::to_string(c.value);
        // line is the offset where this case's output starts; it moves past the newline after each
        // case.
        const size_t end = packed.find('\n', line);
        ASSERT_NE(end, std::string::npos) << "python3 printed too little for " << what;
        const std::string expected = packed.substr(line, end - line);
        line = end + 1;

        // Two hex digits make a byte, so the width under test comes from python: "0102" gives 2.
        const size_t width = expected.size() / 2;
        // One guard byte on each side of the value shows a write that strays outside its width.
        std::vector<uint8_t> put(width + 2, 0xAA);
        c.put(put.data() + 1, c.value);
        EXPECT_EQ(hex({put.begin() + 1, put.end() - 1}), expected) << what;
        EXPECT_EQ(put.front(), 0xAA) << what << ": nothing written before";
        EXPECT_EQ(put.back(), 0xAA) << what << ": nothing written after";

        // The vector starts with a byte of its own, to show that append adds behind what is there
        // and does not replace it.
        std::vector<uint8_t> appended = {0x55};
        c.append(appended, c.value);
        EXPECT_EQ(hex(appended), "55" + expected) << what;

        // Skips that first byte, so the reader sees just the appended value.
        EntryReader back(appended.data() + 1, appended.size() - 1);
        EXPECT_EQ(c.readBack(back), c.value) << what;
    }
}

TEST(ByteWriters, OnlyTheLowBytesOfAValueAreWritten) {
    std::vector<uint8_t> out;
    appendU16(out, 0x12345678);
    appendU16be(out, 0x12345678);
    appendBig(out, 0x12345678, 3);   // a MIDI tempo
    appendLittle(out, 0xFFFFFF80, 1);
    // The literals are joined into one string, split here by call. From 0x12345678 the 16-bit
    // writers keep 0x5678 in either order, three big-endian bytes keep 34 56 78, and one byte of
    // 0xFFFFFF80 is 80.
    EXPECT_EQ(hex(out), "7856" "5678" "345678" "80");
}

} // namespace
