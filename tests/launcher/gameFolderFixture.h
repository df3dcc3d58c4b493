// Data folders built on disk for the launcher's tests: marker files, disc images made by xorriso
// and python3, language archives made by Info-ZIP; the launcher's files (UserData, launcher.log) in
// a scratch folder of the test's own, and the log read back.
#pragma once
#include "launcher/gameFolders.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class GameFolderTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A path inside the scratch folder (UTF-8 text, as the settings hold folders).
    std::string folder(const std::string& name) const { return scratch.file(name); }
    // Empty files (marker files need no content), their folders made.
    void touch(const std::string& name) const { scratch.write(name, std::string()); }
    // A file of `size` zero bytes (truncate -s).
    void sized(const std::string& name, int64_t size) const;
    // An ISO image of the files ("FOLDER/NAME" inside the image, empty) made by xorriso.
    void makeIso(const std::string& iso, const std::vector<std::string>& files, int64_t francaisSize = 0) const;
    // The same image wrapped into raw Mode 1 sectors (.bin) by python3, with its cue sheet.
    void makeBinCue(const std::string& bin, const std::string& cue, const std::vector<std::string>& files) const;
    // A stub in place of the game program, "<folder>/Zembra": it records its working folder, its
    // arguments ("[arg]" lines) and its open descriptors in "<folder>/record.txt", written whole.
    void installStubGame(const std::string& folder) const;
    // What the stub recorded, once it has (removed after reading); empty when it never ran.
    std::string takeStubRecord(const std::string& folder) const;
    // The launcher log written so far.
    std::string log() const;
    // The UserData folder of the test's launcher files.
    std::filesystem::path userData() const { return getUserDataPath(); }

    ScratchFolder scratch;
};
