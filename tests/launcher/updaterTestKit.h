// What the updater's tests build: throw-away release keys (openssl), packages made by Info-ZIP or
// python3 and signed by tools/release/signRelease.sh, and an installed launcher's folder whose files
// are listed by sha256sum.
#pragma once
#include "gameFolderFixture.h"
#include "launcherTestKit.h"
#include "support/scratchFolder.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The launcher's files in a scratch folder, its log open.
class UpdaterFilesHere : public LauncherFilesHere {
public:
    UpdaterFilesHere() { openLauncherLog(); }
};

// An Ed25519 key made by openssl for one test, and its public half as the launcher takes it.
struct ReleaseKey {
    ReleaseKey(const ScratchFolder& scratch, const std::string& name);
    std::string path;
    std::string publicHex;
};
// Signs a package as a release of that version (the manifest and signature beside it); the
// script's exit status.
int signRelease(const ReleaseKey& key, const std::string& version, const std::string& package);
// The SHA-256 of a file as sha256sum prints it.
std::string sha256Of(const std::string& path);
// A package of that version in the scratch folder: the files (name, contents) in one top folder,
// zipped by Info-ZIP; its path.
std::string makePackage(const ScratchFolder& scratch, const std::string& version,
                        const std::vector<std::pair<std::string, std::string>>& files);
// A ZIP of small entries under exactly these names (python3's zipfile); empty when it failed.
std::string zipOfNames(const ScratchFolder& scratch, const std::string& zip, const std::vector<std::string>& names);
// A ZIP of a folder of the scratch folder by Info-ZIP with extra options; empty when it failed.
std::string zipOfFolder(const ScratchFolder& scratch, const std::string& zip, const std::string& folder,
                        const std::string& options);

// A launcher's folder with old programs, a library, the player's settings and user data, and a
// release's package unpacked beside it in its update folder.
struct InstalledLauncher {
    InstalledLauncher();
    std::filesystem::path folder() const { return scratch.path() / "install"; }
    std::filesystem::path update() const { return folder() / "Update"; }
    std::filesystem::path journal() const { return update() / "install.journal"; }
    // sha256sum of every file of the folder but the update folder and the folder's lock file, sorted
    // by name.
    std::string sums() const;
    // A package of new programs (with launcher.cfg, UserData and zembra.lock of its own) unpacked into
    // Update/new; the folder that holds the programs.
    std::filesystem::path unpackedRelease() const;
    ScratchFolder scratch;
};

// A move hook (setProgramFileMoveHook) for an install that cannot be undone: as the launcher is
// about to move in, the game's old file kept aside (at lostOldFile) is lost and the launcher's
// move fails.
extern std::filesystem::path lostOldFile;
bool loseTheOldGameAndFailTheLauncher(const std::string& name);
