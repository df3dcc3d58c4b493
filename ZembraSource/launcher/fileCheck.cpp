/*
 * Checks the games' files on a background thread while the launcher polls for the result.
 * startFileCheck ends any earlier run, resets the shared state and hands the thread its own job;
 * runFileCheck lists the files, checks them one by one with the help of a cache file and publishes
 * its findings under the mutex. getFileCheckProgress copies the counters and, once the run is
 * done, the findings. acceptCheckedFiles stores a checksum of those findings in the cache file, by
 * which a later run recognises the same set as accepted.
 */
#include "launcher/fileCheck.h"

#include "launcher/launcherFiles.h"

#include "data/data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

// What the check thread owns: its own copies, so nothing it reads changes or goes away under it.
struct FileCheckJob {
    std::vector<GameFilesSource> sources;
    std::string cachePath;
    std::shared_ptr<const KnownEditions> editions;
    FileCheckListedHook listedHook = nullptr;
};

std::thread fileCheckThread;
std::atomic<bool> fileCheckCancel{false};
// True before the first start as well, so polling then reports a finished check with empty lists.
std::atomic<bool> fileCheckDone{true};
std::atomic<bool> fileCheckRan{true};
bool nextStartRefused = false;
std::atomic<int32_t> fileCheckFilesDone{0};
std::atomic<int32_t> fileCheckFilesTotal{0};
std::string fileCheckCachePath;
FileCheckListedHook nextListedHook = nullptr;

// Guards the two lists and two flags below; the counters and run flags are atomic instead.
std::mutex fileCheckMutex;
std::vector<std::string> fileCheckUnknownFiles;
std::vector<std::string> fileCheckMissingFiles;
bool fileCheckAccepted = false;
bool fileCheckEditionUnlisted = false;

// Going through u8string makes the path read as UTF-8 on Windows too, where a plain string would
// be taken in the system code page.
fs::path cacheFilePath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

void runFileCheck(const FileCheckJob& job) {
    FileCheckCache cache;
    readFileCheckCache(cache, cacheFilePath(job.cachePath));

    std::vector<std::vector<std::string>> lists;
    int64_t total = 0;
    // Every source is listed before any file is checked, so the total is known before the done
    // count starts to move.
    for (const GameFilesSource& source : job.sources) {
        lists.push_back(listGameFileNames(source, *job.editions));
        total += int64_t(lists.back().size());
    }
    fileCheckFilesTotal = int32_t(std::min<int64_t>(total, INT32_MAX));
    if (job.listedHook)
        job.listedHook(fileCheckCancel);

    GameFilesReport report;
    for (size_t s = 0; s < job.sources.size(); ++s) {
        for (const std::string& name : lists[s]) {
            if (fileCheckCancel)
                return; // a stopped check publishes nothing and leaves the cache file alone
            checkGameFile(job.sources[s], name, cache, report, *job.editions);
            ++fileCheckFilesDone;
        }
        findMissingGameFiles(job.sources[s], lists[s], report, *job.editions);
    }
    writeFileCheckCache(cache, cacheFilePath(job.cachePath));

    // Must come before the lists are moved out of the report. A run that finds nothing gives an
    // empty text, which never counts as accepted.
    const bool accepted = !cache.accepted.empty() && cache.accepted == acceptedSetText(report.unknown, report.missing);
    std::lock_guard<std::mutex> lock(fileCheckMutex);
    fileCheckUnknownFiles = std::move(report.unknown);
    fileCheckMissingFiles = std::move(report.missing);
    fileCheckAccepted = accepted;
    fileCheckEditionUnlisted = report.editionUnlisted;
    // Set last: whoever sees it true and then takes the mutex finds complete findings and a cache
    // file no longer being written.
    fileCheckDone = true;
}

} // namespace

// Unknown a.dat and missing b.dat give "a.dat", then "-b.dat", each ending in a newline; the
// CRC-32 of that is returned as eight hex digits. The dash keeps a missing file apart from an
// unknown one, and the order of names counts.
std::string acceptedSetText(const std::vector<std::string>& unknownFiles, const std::vector<std::string>& missingFiles) {
    std::string text;
    for (const std::string& line : unknownFiles)
        text += line + "\n";
    for (const std::string& line : missingFiles)
        text += "-" + line + "\n";
    if (text.empty())
        return {};
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", unsigned(crc32Update(0, reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    return hex;
}

void stopFileCheck() {
    fileCheckCancel = true;
    // Waits until the thread notices the flag, which it tests between files. Starting anew without
    // the join would end the program, as a joinable std::thread may not be assigned over.
    if (fileCheckThread.joinable())
        fileCheckThread.join();
    // A cancelled run returns without setting this itself.
    fileCheckDone = true;
}

void startFileCheck(const std::vector<GameFilesSource>& sources, const std::string& cachePath) {
    stopFileCheck();
    fileCheckCancel = false;
    fileCheckDone = false;
    fileCheckRan = true;
    fileCheckFilesDone = 0;
    fileCheckFilesTotal = 0;
    fileCheckCachePath = cachePath;
    {
        std::lock_guard<std::mutex> lock(fileCheckMutex);
        fileCheckUnknownFiles.clear();
        fileCheckMissingFiles.clear();
        fileCheckAccepted = false;
        fileCheckEditionUnlisted = false;
    }
    auto job = std::make_shared<FileCheckJob>();
    job->sources = sources;
    job->cachePath = cachePath;
    job->editions = getKnownEditions();
    job->listedHook = nextListedHook;
    try {
        if (std::exchange(nextStartRefused, false))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        fileCheckThread = std::thread([job] { runFileCheck(*job); });
    } catch (const std::system_error& error) {
        // No thread: a check that did not run, finished rather than running forever.
        launcherLog("Game files: ERROR: the check could not start (%s)", error.what());
        fileCheckRan = false;
        fileCheckDone = true;
    }
}

FileCheckProgress getFileCheckProgress() {
    FileCheckProgress progress;
    progress.done = fileCheckDone;
    progress.ran = fileCheckRan;
    progress.filesDone = fileCheckFilesDone;
    progress.filesTotal = fileCheckFilesTotal;
    if (progress.done) {
        std::lock_guard<std::mutex> lock(fileCheckMutex);
        progress.unknownFiles = fileCheckUnknownFiles;
        progress.missingFiles = fileCheckMissingFiles;
        progress.accepted = fileCheckAccepted;
        progress.editionUnlisted = fileCheckEditionUnlisted;
    }
    return progress;
}

void acceptCheckedFiles() {
    if (!fileCheckDone || fileCheckCachePath.empty())
        return;
    FileCheckCache cache;
    readFileCheckCache(cache, cacheFilePath(fileCheckCachePath));
    std::lock_guard<std::mutex> lock(fileCheckMutex);
    cache.accepted = acceptedSetText(fileCheckUnknownFiles, fileCheckMissingFiles);
    if (!writeFileCheckCache(cache, cacheFilePath(fileCheckCachePath)))
        launcherLog("Game files: %s could not be written: the choice holds for this run only", cacheFilePath(fileCheckCachePath));
    // Set even when the write failed, so the choice still holds until the next start clears it.
    fileCheckAccepted = true;
}

// Read at the next start and kept for later ones, unlike the refusal below, which is used up by
// one start.
void setFileCheckListedHook(FileCheckListedHook hook) { nextListedHook = hook; }

void refuseNextFileCheckThreadForTests() { nextStartRefused = true; }
