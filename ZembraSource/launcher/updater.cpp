// The updater's states and threads: the check for a newer release at start and on request, and the
// install of a signed release. One thread at a time does either; the launcher's end cancels its
// transfers and joins it, and waits for files being moved (the closing gate).
#include "launcher/launcherFiles.h"
#include "launcher/launcherPlay.h"
#include "launcher/launcherScreens.h"
#include "launcher/transfers.h"
#include "launcher/updater.h"

#include "platform/platform.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::atomic<int32_t> updateState{0};
std::mutex latestVersionMutex;
std::string latestVersion;

std::mutex settingsMutex;
bool settingsChosen = false;
UpdaterSettings chosenSettings;

// The closing gate: no install starts moving files once the launcher is closing, and the end waits
// for one that is moving.
std::mutex gateMutex;
std::condition_variable gateOpened;
bool closing = false;
bool replacingFiles = false;
std::atomic<bool> cancelTransfers{false};

// The one check or install thread; joined before another starts and at the end.
struct UpdaterThread {
    std::mutex mutex;
    std::thread thread;
    void join() {
        std::lock_guard<std::mutex> lock(mutex);
        if (thread.joinable())
            thread.join();
    }
    ~UpdaterThread() {
        cancelTransfers.store(true);
        join();
    }
} worker;

UpdaterSettings currentSettings() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    if (!settingsChosen) {
        chosenSettings = builtUpdaterSettings();
        settingsChosen = true;
    }
    return chosenSettings;
}

TransferSettings transferSettings(const UpdaterSettings& settings, uint64_t sizeCap) {
    TransferSettings transfer;
    transfer.caFile = settings.caFile;
    transfer.sizeCap = sizeCap;
    transfer.cancel = &cancelTransfers;
    return transfer;
}

bool updaterOff(const UpdaterSettings& settings) {
    if (!settings.launcherFolder.empty())
        return false;
    launcherLog("Update: the launcher's folder is not known, the updater is off");
    return true;
}

void startWorker(void (*body)(std::string), std::string argument) {
    worker.join();
    std::lock_guard<std::mutex> lock(worker.mutex);
    worker.thread = std::thread(body, std::move(argument));
}

// The release's manifest and signature fetched and checked, then its package downloaded and
// checked against the manifest; false (logged) when anything does not hold.
bool downloadSignedPackage(const UpdaterSettings& settings, const std::string& version, const fs::path& package) {
    uint8_t key[32];
    if (!parsePublicKey(settings.publicKeyHex, key) || settings.downloadBase.empty()) {
        launcherLog("Update: ERROR: no release address or key was built in");
        return false;
    }
    const std::string name = getPackageName(version);
    const std::string address = settings.downloadBase + "v" + version + "/" + name;
    std::string manifestText, signature;
    if (!fetchText(address + ".manifest", settings.checkTimeLimit, manifestText,
                   transferSettings(settings, maxReleaseManifestSize)) ||
        !fetchText(address + ".manifest.sig", settings.checkTimeLimit, signature, transferSettings(settings, 1024)))
        return false;
    if (!verifyReleaseSignature(manifestText, signature, key)) {
        launcherLog("Update: ERROR: the release's signature does not match the launcher's key");
        return false;
    }
    ReleaseManifest manifest;
    std::string why;
    if (!parseReleaseManifest(manifestText, manifest, &why)) {
        launcherLog("Update: ERROR: the release's manifest cannot be used: %s", why);
        return false;
    }
    if (manifest.version != version || manifest.package != name) {
        launcherLogLine("Update: ERROR: the manifest is of another release (" + manifest.version + ")");
        return false;
    }
    if (compareReleaseVersions(version, getLauncherVersion()) <= 0) {
        launcherLog("Update: ERROR: %s is not newer than %s", version, getLauncherVersion());
        return false;
    }
    const TransferSettings packageTransfer = transferSettings(settings, std::max<uint64_t>(manifest.size, 1));
    if (!downloadFile(address, package, settings.packageTimeLimit, packageTransfer))
        return false;
    if (!checkPackageFile(package, manifest.size, manifest.sha256)) {
        launcherLog("Update: ERROR: the package does not match its manifest");
        return false;
    }
    return true;
}

// Only one launcher at a time installs or puts back the program files: a second one started
// meanwhile would undo an install under the first. The lock is on the launcher's folder and goes
// with its holder, also at a kill; when it is not Held, the log says why and what is left alone. The
// holder may be installing or only clearing up after an install (removeUpdateLeftovers): the words
// name both.
FileLockResult lockProgramFiles(const UpdaterSettings& settings, const char* leftAlone, int& lock) {
    std::string why;
    const FileLockResult result = lockFileExclusively(settings.launcherFolder, &lock, &why);
    if (result == FileLockResult::Busy)
        launcherLog("Update: another launcher is installing an update or clearing up after one: %s", leftAlone);
    else if (result == FileLockResult::Failed)
        launcherLog("Update: ERROR: %s: %s", why, leftAlone);
    return result;
}

void runCheck(std::string) { checkForUpdate(); }
void runInstall(std::string version) { installUpdate(version); }

} // namespace

bool updaterHasReleaseAddress() {
    const UpdaterSettings settings = currentSettings();
    uint8_t key[32];
    return !settings.latestAddress.empty() && !settings.downloadBase.empty() && parsePublicKey(settings.publicKeyHex, key);
}

void setUpdaterSettings(const UpdaterSettings& settings) {
    {
        std::lock_guard<std::mutex> lock(settingsMutex);
        chosenSettings = settings;
        settingsChosen = true;
    }
    std::lock_guard<std::mutex> lock(gateMutex);
    closing = false;
    cancelTransfers.store(false);
    updateState.store(0);
}

fs::path getUpdateFolder() {
    const std::string folder = currentSettings().launcherFolder;
    return folder.empty() ? fs::path() : fs::path(folder) / "Update";
}

void removeUpdateLeftovers() {
    const UpdaterSettings settings = currentSettings();
    if (updaterOff(settings))
        return;
    const fs::path folder = getUpdateFolder();
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder, error)))
        return;
    int lock = -1;
    if (lockProgramFiles(settings, "its files and the program files are left alone", lock) != FileLockResult::Held)
        return;
    // A start killed while it copied a program back leaves the copy's temporary beside the programs.
    // Only the temporaries of the files the launcher writes there go: the programs and the files the
    // journal names. The player's own files beside them stay, whatever their names look like.
    const fs::path journal = folder / "install.journal";
    std::vector<std::string> written = journalFileNames(journal);
    for (const char* program : {launcherProgramName, gameProgramFileName})
        if (std::find(written.begin(), written.end(), program) == written.end())
            written.push_back(program);
    for (const std::string& file : written)
        for (const std::string& name : removeLeftoverTemporaries((fs::path(settings.launcherFolder) / file).string()))
            launcherLog("Update: removed %s, left by a copy that was cut off", name);
    const fs::file_status status = fs::symlink_status(folder, error);
    if (fs::is_directory(status) && fs::exists(fs::symlink_status(journal, error)) &&
        !restoreFromJournal(journal, folder / "old", settings.launcherFolder)) {
        launcherLog("Update: leftovers of the last update kept: program files wait to be restored");
        unlockFile(lock);
        return;
    }
    if (fs::exists(status))
        fs::remove_all(folder, error);
    unlockFile(lock);
    launcherLog("Update: leftovers of the last update %s", error ? "could not be removed" : "removed");
}

void checkForUpdate() {
    const UpdaterSettings settings = currentSettings();
    if (updaterOff(settings)) {
        updateState.store(4);
        return;
    }
    if (settings.latestAddress.empty()) {
        launcherLog("Update: no release address was built in, no check");
        updateState.store(4);
        return;
    }
    launcherLog("Update: looking for a newer version than %s", getLauncherVersion());
    std::string answer;
    if (!fetchText(settings.latestAddress, settings.checkTimeLimit, answer, transferSettings(settings, 0))) {
        updateState.store(4);
        return;
    }
    std::string tag, why;
    const JsonMember member = readJsonString(answer, "tag_name", tag, &why);
    const std::string version = versionFromTag(tag);
    if (version.empty()) {
        // A tag that names no version is told whole, decoded (the log escapes what it holds).
        if (member == JsonMember::NotJson)
            launcherLog("Update: ERROR: the release's answer is not a JSON object (%s)", why);
        else if (member == JsonMember::NotAString)
            launcherLog("Update: ERROR: the release's tag_name is not a string");
        else if (member == JsonMember::Missing)
            launcherLog("Update: ERROR: the release's answer has no tag_name");
        else
            launcherLog("Update: ERROR: the release's tag_name \"%s\" is not a version", tag);
        updateState.store(4);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(latestVersionMutex);
        latestVersion = version;
    }
    const bool newer = compareReleaseVersions(version, getLauncherVersion()) > 0;
    const bool listed = answer.find(getPackageName(version)) != std::string::npos;
    launcherLogLine("Update: latest release " + tag + " (" + (newer ? "newer" : "not newer") +
                    (newer && !listed ? ", its package is not ready yet" : "") + ")");
    updateState.store(newer && listed ? 3 : 2);
}

void installUpdate(const std::string& version) {
    const UpdaterSettings settings = currentSettings();
    if (updaterOff(settings)) {
        launcherLog("Update: failed, nothing was changed");
        updateState.store(7);
        return;
    }
    int lock = -1;
    const FileLockResult locked = lockProgramFiles(settings, "nothing was changed", lock);
    if (locked != FileLockResult::Held) {
        updateState.store(locked == FileLockResult::Busy ? 8 : 7);
        return;
    }
    const fs::path update = getUpdateFolder(), journal = update / "install.journal";
    const fs::path package = update / getPackageName(version), unpacked = update / "new", old = update / "old";
    std::error_code error;
    bool good = true;
    if (fs::exists(fs::symlink_status(journal, error))) {
        launcherLog("Update: ERROR: the last install left program files to restore: open the launcher again");
        good = false;
    }
    if (good) {
        if (fs::is_symlink(fs::symlink_status(update, error)))
            fs::remove(update, error); // the update folder is the launcher's own, never a link's target
        fs::remove_all(unpacked, error);
        fs::remove_all(old, error);
        fs::create_directories(unpacked, error);
        launcherLog("Update: installing %s", version);
        good = downloadSignedPackage(settings, version, package) && unpackUpdatePackage(package, unpacked);
    }
    fs::path folder;
    if (good && (folder = findPackageFolder(unpacked)).empty()) {
        launcherLog("Update: ERROR: the package has no %s and %s", launcherProgramName, gameProgramFileName);
        good = false;
    }
    if (good) {
        std::unique_lock<std::mutex> gate(gateMutex);
        if (closing) {
            launcherLog("Update: the launcher is closing, no file is replaced");
            good = false;
        }
        replacingFiles = good;
    }
    ProgramFilesResult result = ProgramFilesResult::Unchanged;
    if (good) {
        result = replaceProgramFiles(folder, old, settings.launcherFolder, journal);
        std::lock_guard<std::mutex> gate(gateMutex);
        replacingFiles = false;
        gateOpened.notify_all();
    }
    fs::remove(package, error);
    fs::remove_all(unpacked, error);
    unlockFile(lock);
    switch (result) {
    case ProgramFilesResult::Replaced:
        launcherLog("Update: done, the launcher must be opened again");
        updateState.store(6);
        break;
    case ProgramFilesResult::Unchanged:
        launcherLog("Update: failed, nothing was changed");
        updateState.store(7);
        break;
    case ProgramFilesResult::LeftToRestore:
        launcherLog("Update: failed, and program files could not be put back: the next start restores them");
        updateState.store(9);
        break;
    }
}

void startUpdateCheck() {
    const int32_t state = updateState.load();
    if (state == 1 || state == 5 || state == 6)
        return;
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        if (closing)
            return;
    }
    updateState.store(1);
    startWorker(runCheck, {});
}

int32_t getUpdateState() { return updateState.load(); }

std::string getLatestVersion() {
    std::lock_guard<std::mutex> lock(latestVersionMutex);
    return latestVersion;
}

void startUpdateInstall() {
    const int32_t state = updateState.load();
    if (state != 3 && state != 7 && state != 8)
        return;
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        if (closing)
            return;
    }
    updateState.store(5);
    startWorker(runInstall, getLatestVersion());
}

void waitWhileReplacingFiles() {
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        closing = true;
        cancelTransfers.store(true);
        gateOpened.wait(lock, [] { return !replacingFiles; });
    }
    worker.join();
}

void setUpdateStateForTests(int32_t state, const std::string& version) {
    {
        std::lock_guard<std::mutex> lock(latestVersionMutex);
        latestVersion = version;
    }
    updateState.store(state);
}
