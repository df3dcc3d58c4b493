#include "gameFolderFixture.h"

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void GameFolderTest::SetUp() {
    setLauncherFilesFolderForTests(scratch.file("launcherFiles"));
    openLauncherLog();
    setDetectionDebugMode(false);
}

void GameFolderTest::TearDown() {
    setDetectionDebugMode(false);
    setLauncherFilesFolderForTests("");
}

void GameFolderTest::sized(const std::string& name, int64_t size) const {
    touch(name);
    ASSERT_EQ(runCommand("truncate -s " + std::to_string(size) + " " + shellQuoted(scratch.file(name))), 0);
}

void GameFolderTest::makeIso(const std::string& iso, const std::vector<std::string>& files, int64_t francaisSize) const {
    static int trees = 0;
    const std::string tree = "isoTree" + std::to_string(++trees);
    for (const std::string& file : files)
        touch(tree + "/" + file);
    if (francaisSize > 0)
        sized(tree + "/" + files.front().substr(0, files.front().find('/')) + "/FRANCAIS.PAK", francaisSize);
    std::filesystem::create_directories(std::filesystem::path(scratch.file(iso)).parent_path());
    ASSERT_EQ(runCommand("xorriso -as mkisofs -quiet -o " + shellQuoted(scratch.file(iso)) + " " +
                         shellQuoted(scratch.file(tree)) + " >/dev/null 2>&1"),
              0);
}

void GameFolderTest::makeBinCue(const std::string& bin, const std::string& cue, const std::vector<std::string>& files) const {
    const std::string iso = bin + ".source.iso.tmp";
    makeIso(iso, files);
    ASSERT_EQ(runCommand("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/rawCdImage.py") + " " +
                         shellQuoted(scratch.file(iso)) + " " + shellQuoted(scratch.file(bin)) + " --mode 1 --cue " +
                         shellQuoted(scratch.file(cue))),
              0);
    std::filesystem::remove(scratch.file(iso));
}

std::string GameFolderTest::log() const { return scratch.readText("launcherFiles/launcher.log"); }
