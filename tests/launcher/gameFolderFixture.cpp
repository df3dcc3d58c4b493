/*
 * Gives each test launcher files and data folders under one scratch folder, and reads back what
 * the launcher and a stub game wrote there. SetUp points the launcher at that folder before the
 * log is opened. The builders rest on each other: a raw image starts from an ISO image, and that
 * from a tree of marker files. TearDown puts back the two process-wide settings.
 */
#include "gameFolderFixture.h"
#include "support/fixtureTool.h"
#include "support/machinePace.h"

#include <chrono>
#include <thread>

void GameFolderTest::SetUp() {
    setLauncherFilesFolderForTests(scratch.file("launcherFiles"));
    // Opened only after the folder is set, so that the log lands where log() reads it.
    openLauncherLog();
    setDetectionDebugMode(false);
}

void GameFolderTest::TearDown() {
    // Runs even after a failed ASSERT, so a test that turned debug mode on can't leave it on for
    // the next one.
    setDetectionDebugMode(false);
    setLauncherFilesFolderForTests("");
}

void GameFolderTest::sized(const std::string& name, int64_t size) const {
    // truncate makes a missing file but not its folders, so touch comes first.
    touch(name);
    ASSERT_TRUE(fixtureToolRan("truncate -s " + std::to_string(size) + " " + shellQuoted(scratch.file(name))));
}

void GameFolderTest::makeIso(const std::string& iso, const std::vector<std::string>& files, int64_t francaisSize) const {
    // A new tree for each call: a test that makes two images would otherwise find the first one's
    // files in the second.
    static int trees = 0;
    const std::string tree = "isoTree" + std::to_string(++trees);
    for (const std::string& file : files)
        touch(tree + "/" + file);
    // The archive goes beside the first file: "ORVANE/PURSUIT.PAK" gives "ORVANE/FRANCAIS.PAK".
    // With a size above zero, the list must not be empty and its first name needs a folder.
    if (francaisSize > 0)
        sized(tree + "/" + files.front().substr(0, files.front().find('/')) + "/FRANCAIS.PAK", francaisSize);
    std::filesystem::create_directories(std::filesystem::path(scratch.file(iso)).parent_path());
    ASSERT_TRUE(fixtureToolRan("xorriso -as mkisofs -quiet -o " + shellQuoted(scratch.file(iso)) + " " +
                               shellQuoted(scratch.file(tree))));
}

void GameFolderTest::makeBinCue(const std::string& bin, const std::string& cue, const std::vector<std::string>& files) const {
    const std::string iso = bin + ".source.iso.tmp";
    makeIso(iso, files);
    ASSERT_TRUE(fixtureToolRan("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/rawCdImage.py") + " " +
                               shellQuoted(scratch.file(iso)) + " " + shellQuoted(scratch.file(bin)) + " --mode 1 --cue " +
                               shellQuoted(scratch.file(cue))));
    // Leaves only the raw image and its cue sheet in the folder to be described.
    std::filesystem::remove(scratch.file(iso));
}

// The record is renamed into place once complete, as takeStubRecord waits only for the file to
// exist.
void GameFolderTest::installStubGame(const std::string& folder) const {
    scratch.write(folder + "/Zembra",
                  "#!/bin/sh\n"
                  "here=$(dirname \"$0\")\n"
                  "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; ls -l /proc/self/fd; } > \"$here/record.tmp\"\n"
                  "mv \"$here/record.tmp\" \"$here/record.txt\"\n");
    std::filesystem::permissions(scratch.file(folder + "/Zembra"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
}

std::string GameFolderTest::takeStubRecord(const std::string& folder) const {
    const std::filesystem::path path = scratch.file(folder + "/record.txt");
    waitPaced(std::chrono::seconds(120), [&] { return std::filesystem::exists(path); }, std::chrono::milliseconds(10));
    std::string text = scratch.readText(folder + "/record.txt");
    // Removed so that the next call waits for a new run's record; a file that is not there is no
    // error.
    std::filesystem::remove(path);
    return text;
}

std::string GameFolderTest::log() const { return scratch.readText("launcherFiles/launcher.log"); }
