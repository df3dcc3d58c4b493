// The launcher's files check: its thread, progress, results and the accepted set, against a table
// of editions of the test's own and python's CRC-32 as the reference.
#include "launcher/fileCheck.h"

#include "gameFolderFixture.h"
#include "launcherTestKit.h"

#include "launcher/launcherScreens.h"

#include "data/data.h"
#include "platform/platform.h"
#include "support/endedProcess.h"
#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

// python's zlib, the reference: "%08X" of the CRC-32 of a file's bytes.
std::string pythonCrcText(const std::string& path) {
    std::string out = commandOutput("python3 -c 'import sys, zlib; print(\"%08X\" % zlib.crc32(open(sys.argv[1], \"rb\").read()))' " +
                                    shellQuoted(path));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

FileCheckProgress waitForCheck() {
    if (waitPaced(std::chrono::seconds(300), [] { return getFileCheckProgress().done; }))
        return getFileCheckProgress();
    ADD_FAILURE() << "the files check never ended";
    return getFileCheckProgress();
}

// A cancel of the check is what lets the check thread leave the hook.
std::atomic<bool> hookEntered{false};
void waitForCancel(const std::atomic<bool>& cancel) {
    hookEntered = true;
    while (!cancel)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class LauncherFileCheckTest : public testing::Test {
protected:
    ScratchFolder scratch;
    std::vector<std::string> rowNames;
    std::shared_ptr<KnownEditions> editions = std::make_shared<KnownEditions>();

    void SetUp() override {
        rowNames.reserve(64);
        fs::create_directories(fs::path(cachePath()).parent_path()); // UserData's game folder
    }
    void TearDown() override {
        stopFileCheck();
        setFileCheckListedHook(nullptr);
        replaceKnownEditions(nullptr);
    }

    // A file of the folder "game" and, when known, its row (name, size, python's CRC) in list 6.
    void gameFile(const std::string& name, const std::string& bytes, bool known) {
        scratch.write("game/" + name, bytes);
        if (known)
            knownRow(name, uint32_t(bytes.size()), uint32_t(std::stoul(pythonCrcText(scratch.file("game/" + name)), nullptr, 16)));
    }
    void knownRow(const std::string& name, uint32_t size, uint32_t crc) {
        rowNames.push_back(name);
        (*editions)[6].push_back(KnownEditionFile{rowNames.back().c_str(), size, crc});
    }
    void start() {
        replaceKnownEditions(editions);
        GameFilesSource source;
        source.kind = 4;
        source.folder = scratch.path() / "game";
        startFileCheck({source}, cachePath());
    }
    std::string cachePath() const { return scratch.file("UserData/orvane/fileCheck.cfg"); }
};

TEST_F(LauncherFileCheckTest, AKnownEditionEndsWithNothingToReport) {
    gameFile("PURSUIT.PAK", "pursuit bytes", true);
    gameFile("RESS.PAK", std::string(3000, 'r'), true);
    start();
    FileCheckProgress progress = waitForCheck();
    EXPECT_TRUE(progress.unknownFiles.empty());
    EXPECT_TRUE(progress.missingFiles.empty());
    EXPECT_FALSE(progress.accepted);
    EXPECT_EQ(progress.filesTotal, 2);
    EXPECT_EQ(progress.filesDone, 2);
    EXPECT_NE(scratch.readText("UserData/orvane/fileCheck.cfg").find("PURSUIT.PAK"), std::string::npos);
}

// What the check's cache reader has to say reaches launcher.log, the one log a launcher started from
// the desktop has, escaped once as every line of it.
TEST_F(LauncherFileCheckTest, WhatTheCacheReaderFindsIsToldInTheLauncherLog) {
    LauncherFilesHere here;
    openLauncherLog();
    gameFile("PURSUIT.PAK", "pursuit bytes", true);
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string left = "fileCheck.cfg.tmp." + std::to_string(ended) + ".0";
    scratch.write("UserData/orvane/" + left, "PURSUIT.PAK 13 ");
    start();
    waitForCheck();
    EXPECT_FALSE(fs::exists(scratch.file("UserData/orvane/" + left)));
    EXPECT_NE(here.log().find("\n[MAIN] Game files: removed " + left +
                              ", left by a write of fileCheck.cfg that was cut off\n"),
              std::string::npos)
        << here.log();

    const fs::path large = scratch.path() / "back\\slash" / "fileCheck.cfg";
    fs::create_directories(large.parent_path());
    scratch.write("back\\slash/fileCheck.cfg", "");
    fs::resize_file(large, (16u << 20) + 1); // sparse: larger than any cache the check writes
    FileCheckCache cache;
    readFileCheckCache(cache, large);
    EXPECT_NE(here.log().find("\n[MAIN] Game files: " + escapeControlCharacters(large.string()) +
                              " is too large to be the check's cache, not read\n"),
              std::string::npos)
        << here.log();
}

TEST_F(LauncherFileCheckTest, ACheckWhoseThreadCannotStartSaysItDidNotRun) {
    LauncherFilesHere files;
    openLauncherLog();
    gameFile("PURSUIT.PAK", "pursuit bytes", true);
    refuseNextFileCheckThreadForTests();
    start();
    const FileCheckProgress progress = getFileCheckProgress();
    EXPECT_TRUE(progress.done);
    EXPECT_FALSE(progress.ran);
    LauncherState state;
    state.fileCheckRunning = true;
    logFileCheckResult(state);
    EXPECT_FALSE(state.fileCheckRunning);
    const std::string log = files.log();
    EXPECT_NE(log.find("\nGame files: ERROR: the check could not start ("), std::string::npos) << log;
    EXPECT_NE(log.find("\nGame files: not checked (the check could not start)\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("known edition"), std::string::npos) << log;

    // The next check runs.
    start();
    EXPECT_TRUE(waitForCheck().ran);
    EXPECT_EQ(getFileCheckProgress().filesDone, 1);
}

// With only some files of the edition listed, files outside the rows are no warning: a real copy
// plays without the files popup unless a listed file is missing or differs from its rows.
TEST_F(LauncherFileCheckTest, FilesMerelyUnlistedAreNoWarning) {
    gameFile("PURSUIT.PAK", "pursuit bytes", true);
    gameFile("EXTRA.PAK", "not in the rows", false);
    editions->partial[6] = true;
    start();
    FileCheckProgress progress = waitForCheck();
    EXPECT_TRUE(progress.editionUnlisted);
    EXPECT_TRUE(progress.unknownFiles.empty());
    EXPECT_TRUE(progress.missingFiles.empty());
    EXPECT_EQ(progress.filesDone, 2);

    knownRow("RESS.PAK", 10, 0x1234); // listed and missing: still reported
    start();
    progress = waitForCheck();
    EXPECT_TRUE(progress.unknownFiles.empty());
    EXPECT_EQ(progress.missingFiles, std::vector<std::string>{"RESS.PAK"});

    scratch.write("game/RESS.PAK", "0123456789"); // listed, of its size but not its CRC: reported
    start();
    progress = waitForCheck();
    EXPECT_TRUE(progress.missingFiles.empty());
    EXPECT_EQ(progress.unknownFiles, std::vector<std::string>{"RESS.PAK 10 0x" + pythonCrcText(scratch.file("game/RESS.PAK"))});
}

TEST_F(LauncherFileCheckTest, TheAcceptedTextIsTheCrcOfTheResultLines) {
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"EXTRA.PAK 5 0x8587D865"}, {}},
        {{}, {"RESS.PAK", "SAMPLES.PAK"}},
        {{"A.PAK 1 0x00000001", "B.OBR 22 0xDEADBEEF"}, {"C.PAK"}},
    };
    for (const auto& [unknown, missing] : cases) {
        std::string text;
        for (const std::string& line : unknown)
            text += line + "\n";
        for (const std::string& line : missing)
            text += "-" + line + "\n";
        scratch.write("result.txt", text);
        EXPECT_EQ(acceptedSetText(unknown, missing), pythonCrcText(scratch.file("result.txt"))) << text;
    }
    EXPECT_EQ(acceptedSetText({}, {}), "");
}

TEST_F(LauncherFileCheckTest, AnAcceptedResultStaysAcceptedUntilItChanges) {
    gameFile("PURSUIT.PAK", "pursuit bytes", true);
    gameFile("EXTRA.PAK", "not in any edition", false);
    knownRow("RESS.PAK", 10, 0x1234); // missing from the folder
    start();
    FileCheckProgress first = waitForCheck();
    ASSERT_EQ(first.unknownFiles.size(), 1u);
    EXPECT_EQ(first.unknownFiles[0], "EXTRA.PAK 18 0x" + pythonCrcText(scratch.file("game/EXTRA.PAK")));
    EXPECT_EQ(first.missingFiles, std::vector<std::string>{"RESS.PAK"});
    EXPECT_FALSE(first.accepted);

    acceptCheckedFiles();
    EXPECT_TRUE(getFileCheckProgress().accepted);
    std::string acceptedLine = "accepted = " + acceptedSetText(first.unknownFiles, first.missingFiles) + "\n";
    EXPECT_NE(scratch.readText("UserData/orvane/fileCheck.cfg").find(acceptedLine), std::string::npos);

    start();
    FileCheckProgress again = waitForCheck();
    EXPECT_EQ(again.unknownFiles, first.unknownFiles);
    EXPECT_TRUE(again.accepted);

    // Another content of the unknown file is another result.
    scratch.write("game/EXTRA.PAK", std::string("changed, and longer too"));
    start();
    FileCheckProgress changed = waitForCheck();
    ASSERT_EQ(changed.unknownFiles.size(), 1u);
    EXPECT_NE(changed.unknownFiles[0], first.unknownFiles[0]);
    EXPECT_FALSE(changed.accepted);
}

TEST_F(LauncherFileCheckTest, MissingFilesAloneCanBeAccepted) {
    gameFile("PURSUIT.PAK", "pursuit bytes", true);
    knownRow("RESS.PAK", 10, 0x1234);
    start();
    EXPECT_FALSE(waitForCheck().accepted);
    acceptCheckedFiles();
    start();
    FileCheckProgress again = waitForCheck();
    EXPECT_EQ(again.missingFiles, std::vector<std::string>{"RESS.PAK"});
    EXPECT_TRUE(again.accepted);
}

TEST_F(LauncherFileCheckTest, AcceptingBeforeAFinishedCheckChangesNothing) {
    acceptCheckedFiles(); // no check has run in this test program's state yet, or one was stopped
    gameFile("EXTRA.PAK", "unknown", false);
    hookEntered = false;
    setFileCheckListedHook(waitForCancel);
    start();
    while (!hookEntered)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    acceptCheckedFiles(); // the check runs: nothing is accepted or written
    EXPECT_FALSE(fs::exists(cachePath()));
    stopFileCheck();
    EXPECT_FALSE(fs::exists(cachePath()));
}

TEST_F(LauncherFileCheckTest, ANewStartCancelsTheCheckBeforeIt) {
    gameFile("EXTRA.PAK", "unknown", false);
    gameFile("PURSUIT.PAK", "pursuit bytes", true);
    hookEntered = false;
    setFileCheckListedHook(waitForCancel);
    start();
    while (!hookEntered)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(getFileCheckProgress().done);

    // The second check sees a folder without the unknown file; nothing of the first one shows.
    setFileCheckListedHook(nullptr);
    fs::remove(scratch.path() / "game" / "EXTRA.PAK");
    start();
    FileCheckProgress progress = waitForCheck();
    EXPECT_TRUE(progress.unknownFiles.empty());
    EXPECT_EQ(progress.filesTotal, 1);
    EXPECT_EQ(progress.filesDone, 1);
}

TEST_F(LauncherFileCheckTest, AStopWhileListingEndsBeforeTheFirstFile) {
    gameFile("EXTRA.PAK", "unknown", false);
    gameFile("PURSUIT.PAK", "pursuit bytes", true);
    hookEntered = false;
    setFileCheckListedHook(waitForCancel);
    start();
    while (!hookEntered)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopFileCheck();
    FileCheckProgress progress = getFileCheckProgress();
    EXPECT_TRUE(progress.done);
    EXPECT_EQ(progress.filesTotal, 2);
    EXPECT_EQ(progress.filesDone, 0);
    EXPECT_TRUE(progress.unknownFiles.empty());
    EXPECT_TRUE(progress.missingFiles.empty());
    EXPECT_FALSE(fs::exists(cachePath())); // a stopped check leaves the cache file alone
}

} // namespace
