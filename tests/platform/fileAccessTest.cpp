// The one positional read of the file layer: whole, short at the end, nothing at or past it, and
// the same answers after an earlier read failed; whether a file is there to be read; what a save
// cut off by a kill leaves beside the file.
#include "platform/platform.h"

#include "support/endedProcess.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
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

// A kill between the creation of a save's temporary and its rename leaves the temporary: the next
// start removes those of processes that have ended, and nothing else.
TEST(LeftoverTemporaries, OnlyThoseOfEndedProcessesGo) {
    ScratchFolder folder;
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string gone = std::to_string(ended), parent = std::to_string(getppid()), self = std::to_string(getpid());
    const struct {
        std::string name;
        bool kept;
    } files[] = {
        {"settings.cfg.tmp." + gone + ".0", false},
        {"settings.cfg.tmp." + gone + ".4294967295", false},
        {"settings.cfg", true},
        {"settings.cfg.tmp." + parent + ".1", true}, // a running writer
        {"settings.cfg.tmp." + self + ".2", true},
        {"settings.cfg.tmp.x", true},
        {"settings.cfg.tmp." + gone, true},
        {"settings.cfg.tmp." + gone + ".0.old", true},
        {"settings.cfg.tmp." + gone + ".-1", true},
        {"settings.cfg.tmp.+" + gone + ".0", true},
        {"settings.cfg.tmp.0.0", true},
        {"settings.cfg.tmp.99999999999.0", true},
        {"other.cfg.tmp." + gone + ".0", true},
        {"settings.cfg.bak", true},
        {"my.settings.cfg.tmp." + gone + ".0", true},
    };
    for (const auto& file : files)
        folder.write(file.name, "part of a save");
    std::filesystem::create_directory(folder.path() / ("settings.cfg.tmp." + gone + ".5")); // not a file
    const std::vector<std::string> removed = removeLeftoverTemporaries(folder.file("settings.cfg"));
    EXPECT_EQ(removed, (std::vector<std::string>{"settings.cfg.tmp." + gone + ".0", "settings.cfg.tmp." + gone + ".4294967295"}));
    for (const auto& file : files)
        EXPECT_EQ(std::filesystem::exists(folder.path() / file.name), file.kept) << file.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / ("settings.cfg.tmp." + gone + ".5")));
    // A path without a folder part is looked up in the current folder; a missing folder gives nothing.
    folder.write("settings.cfg.tmp." + gone + ".9", "part of a save");
    {
        CurrentDirectory inFolder(folder.path());
        EXPECT_EQ(removeLeftoverTemporaries("settings.cfg"), std::vector<std::string>{"settings.cfg.tmp." + gone + ".9"});
    }
    EXPECT_TRUE(removeLeftoverTemporaries(folder.file("missing/settings.cfg")).empty());
}

// What a save writes through: its temporary is gone once the save is done, and one that a kill
// left before it is removed by the next start, while the saved file stays whole.
TEST(LeftoverTemporaries, ASaveKilledBeforeItsRenameLeavesOnlyWhatTheNextStartRemoves) {
    ScratchFolder folder;
    const std::string path = folder.file("settings.cfg");
    ASSERT_TRUE(replaceFileContents(path, "old = 1\n", nullptr));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // The temporary as replaceFileContents names it, written in part; then the kill.
        const std::string temporary = path + ".tmp." + std::to_string(getpid()) + ".0";
        FILE* file = std::fopen(temporary.c_str(), "wb");
        std::fputs("new = ", file);
        std::fflush(file);
        const char byte = 1;
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    const std::string left = "settings.cfg.tmp." + std::to_string(writer) + ".0";
    EXPECT_TRUE(removeLeftoverTemporaries(path).empty()); // its writer still runs
    kill(writer, SIGKILL);
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / left));
    EXPECT_EQ(removeLeftoverTemporaries(path), std::vector<std::string>{left});
    EXPECT_EQ(folder.readText("settings.cfg"), "old = 1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

} // namespace
