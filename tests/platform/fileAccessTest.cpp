// The one positional read of the file layer: whole, short at the end, nothing at or past it, and
// the same answers after an earlier read failed; whether a file is there to be read.
#include "platform/platform.h"

#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace {

TEST(ReadBytesAt, ReadsWhatLiesAtTheOffsetAndNoMore) {
    ScratchFolder folder;
    std::vector<uint8_t> file(10);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = uint8_t(0xA0 + i);
    folder.write("ten.bin", file);
    std::ifstream in(folder.file("ten.bin"), std::ios::binary);
    ASSERT_TRUE(in);

    struct Case {
        const char* what;
        uint64_t offset;
        size_t count;
        size_t expected; // bytes read, taken from file[offset...]
    };
    const Case cases[] = {
        {"inside", 2, 4, 4},
        {"the whole file", 0, 10, 10},
        {"short at the end", 7, 8, 3},
        {"nothing asked", 5, 0, 0},
        {"at the end", 10, 4, 0},
        {"past the end", 11, 4, 0},
        {"far past the end", uint64_t(1) << 40, 4, 0},
        {"beyond any offset", UINT64_MAX, 4, 0},
        {"inside again, after the reads that failed", 1, 2, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> got(c.count + 1, 0x55);
        EXPECT_EQ(readBytesAt(in, c.offset, got.data(), c.count), c.expected) << c.what;
        for (size_t i = 0; i < c.expected; ++i)
            EXPECT_EQ(got[i], file[size_t(c.offset) + i]) << c.what << ", byte " << i;
        for (size_t i = c.expected; i < got.size(); ++i)
            EXPECT_EQ(got[i], 0x55) << c.what << ": byte " << i << " written past what was read";
    }
}

TEST(ReadBytesAt, AStreamThatCannotBeReadGivesNothing) {
    std::ifstream missing("no such file here.bin", std::ios::binary);
    uint8_t byte = 0x55;
    EXPECT_EQ(readBytesAt(missing, 0, &byte, 1), 0u);
    EXPECT_EQ(byte, 0x55);
}

// A save slot is taken only by a file that can be read; a named pipe in its place would block the
// opening for ever, a folder cannot be read.
TEST(FileExists, OnlyAReadableRegularFile) {
    ScratchFolder folder;
    folder.write("save.bin", std::vector<uint8_t>{1, 2, 3});
    std::filesystem::create_directory(folder.path() / "folder");
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    EXPECT_TRUE(fileExists(folder.file("save.bin").c_str()));
    EXPECT_FALSE(fileExists(folder.file("missing.bin").c_str()));
    EXPECT_FALSE(fileExists(folder.file("folder").c_str()));
    EXPECT_FALSE(fileExists(folder.file("pipe").c_str()));
}

} // namespace
