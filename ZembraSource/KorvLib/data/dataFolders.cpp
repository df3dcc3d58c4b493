// Stand-in state of the folder set-up: the values the file layer reads, filled by whoever sets
// the folders up.
#include "data/dataFolders.h"

#include "data/cdImage.h"
#include "data/dataFile.h"
#include "data/folderListing.h"

#include <atomic>
#include <cstdio>
#include <mutex>

std::string dataFolderPath;
std::string gameCdImagePath;
std::string gameCdCuePath;
std::string gameCdFolder;
// No user folder is in use yet, so the options file is found in the working folder.
std::string userFolder;

const std::string& getGameCdImagePath() { return gameCdImagePath; }
const std::string& getGameCdCuePath() { return gameCdCuePath; }
const std::string& getGameCdFolder() { return gameCdFolder; }
std::string& getUserFolder() { return userFolder; }

std::filesystem::path getExeFolder() {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty())
        return {};
    return program.parent_path() / "";
}

std::filesystem::path getUserDataFolder() {
    return getExeFolder() / "UserData";
}

// The game's CD image is opened once, at its first use by any thread; later calls give the first
// answer at once. (The audio side owns this service; this is its first, silent-music form.)
namespace {
std::mutex gameCdImageMutex;
std::atomic<int> gameCdImageState{0}; // 0 not tried, 1 holds a file system, 2 none
} // namespace

bool openGameCdImage() {
    int state = gameCdImageState.load(std::memory_order_acquire);
    if (state != 0)
        return state == 1;
    std::lock_guard<std::mutex> lock(gameCdImageMutex);
    state = gameCdImageState.load(std::memory_order_relaxed);
    if (state != 0)
        return state == 1;
    bool opened = false;
    const std::string& image = getGameCdImagePath();
    if (!image.empty()) {
        const std::string& cue = getGameCdCuePath();
        opened = gameCdImage.open(image, cue);
        if (opened) {
            if (!cue.empty() && (gameCdImage.tracks.empty() || gameCdImage.tracks.front().audio))
                std::printf("[AL] CD image: cannot read the track list %s\n", cue.c_str());
            std::printf("[AL] CD image: %d files and %d music tracks in %s\n", int(gameCdImage.files.size()),
                        gameCdImage.countAudioTracks(), image.c_str());
        } else {
            std::printf("[AL] CD image: no CD file system in %s\n", image.c_str());
        }
    }
    gameCdImageState.store(opened ? 1 : 2, std::memory_order_release);
    return opened;
}

void resetFileLayerForTests() {
    std::lock_guard<std::mutex> lock(gameCdImageMutex);
    gameCdImageState.store(0);
    gameCdImage = CdImage();
    std::lock_guard<std::mutex> cacheLock(fileCacheMutex);
    languagePackFileCache.clear();
    gameCdFileCache.clear();
    languagePackPrefix.clear();
    languageCdImageInUse = false;
    languageZipInUse = false;
    languageCdImage = CdImage();
    languageZip = ZipArchive();
    languageCdFolder = "KESTOV3";
    forgetFolderListings();
}
