#include "data/data.h"
#include "data/dataFolders.h"

#include "data/cdImage.h"
#include "data/dataFile.h"
#include "data/folderListing.h"
#include "data/gameDetection.h"
#include "data/launcherSetting.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace fs = std::filesystem;

bool debugMode = false;
std::string dataFolderPath;
std::string userFolder;
bool userFolderInUse = false;
std::string backgroundsFolder = "backgrounds_custom/";
std::string masksFolder = "backgrounds_custom/";
std::string exportsFolder = "backgrounds_export/";
std::string savesFolder;
std::string gameCdImagePath;
std::string gameCdCuePath;
std::string gameCdFolder;
std::string storeInstallFolder;
std::string startupMessage;
bool gameFilesCheckWanted = false;
bool windowsEdition = false;
GameFilesSource gameFilesSource;
fs::path fileCheckPath;
std::string unusableDataFolder;

namespace {

fs::path exeFolder; // the program's folder, given to setupFolders
fs::path userRoot;  // the folder that holds "UserData": the program's for a portable copy, else the user's

// An absolute, normalised folder without a trailing separator. Relative folders are taken against
// the current directory of the moment, so this runs before the current directory moves.
fs::path absoluteFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec)
        return folder;
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    return absolute;
}

bool enterFolder(const fs::path& folder) {
    std::error_code ec;
    fs::current_path(folder, ec);
    if (!ec)
        forgetFolderListings(); // relative listings now mean another folder
    return !ec;
}

bool holdsOrvaneMarker(const fs::path& folder) { return folderHasEntry(folder, getMarkerPakName(folderKindOrvane)); }

} // namespace

fs::path findUserRoot(const fs::path& programFolder, const fs::path& userDataHome) {
    const fs::path program = programFolder.empty() ? fs::path() : absoluteFolder(programFolder) / "";
    // The program's folder is the build tree or a system folder: a player's files go to their own
    // data folder, unless the copy is portable (a "UserData" folder beside the program).
    std::error_code portableError;
    const bool portable = !program.empty() && fs::is_directory(program / "UserData", portableError);
    return portable || userDataHome.empty() ? program : absoluteFolder(userDataHome) / "";
}

fs::path getDataFolderArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] && argv[i + 1] && std::strcmp(argv[i], "--data") == 0)
            return fs::path(argv[i + 1]);
    return {};
}

void setDataFolderPath(const fs::path& folder) {
    // Kept whole however long: a cut path would name another folder.
    std::string text = folder.string();
    if (!text.empty() && text.back() != '/')
        text += '/';
    dataFolderPath = text;
}

void setupFolders(int argc, char** argv, const fs::path& programFolder, const fs::path& userDataHome) {
    exeFolder = programFolder.empty() ? fs::path() : absoluteFolder(programFolder) / "";
    userRoot = findUserRoot(programFolder, userDataHome);

    // 1. Debug mode: the last of "--debug" and "--final" counts, else the launcher's setting.
    bool debugGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        if (std::strcmp(argv[i], "--debug") == 0)
            debugMode = debugGiven = true;
        else if (std::strcmp(argv[i], "--final") == 0) {
            debugMode = false;
            debugGiven = true;
        }
    }
    if (!debugGiven) {
        std::string setting = readLauncherSetting("debugMode");
        debugMode = setting == "true" || setting == "1";
    }

    // 2. The candidate data folder.
    fs::path data = getDataFolderArgument(argc, argv);
    if (data.empty()) {
        std::error_code ec;
        data = fs::current_path(ec);
        if (ec)
            return;
        bool found = holdsOrvaneMarker(data) || detectStoreInstall(data, folderKindOrvane) ||
                     detectStoreInstall(data.parent_path(), folderKindOrvane) || folderHasGameCdImage(data, folderKindOrvane);
        if (!found) {
            std::string launcherFolder = readLauncherSetting("orvane.dataFolder");
            fs::path defaultFolder = userRoot / "UserData" / getUserDataGameName(folderKindOrvane) / "GAME";
            std::error_code existsError;
            if (!launcherFolder.empty() && fs::exists(fs::path(launcherFolder), existsError))
                data = fs::path(launcherFolder);
            else if (detectStoreInstall(defaultFolder, folderKindOrvane) || holdsOrvaneMarker(defaultFolder) ||
                     folderHasGameCdImage(defaultFolder, folderKindOrvane))
                data = defaultFolder;
        }
    }
    data = absoluteFolder(data);

    // 3. The data folder becomes the current directory.
    if (!enterFolder(data)) {
        unusableDataFolder = data.string();
        startupMessage = "[MAIN] Data folder not found: " + data.string() + "\n";
        return;
    }

    // 4. A folder inside a store installation stands for the installation.
    if (!detectStoreInstall(data, folderKindOrvane) && detectStoreInstall(data.parent_path(), folderKindOrvane))
        data = data.parent_path();
    const bool storeInstall = detectStoreInstall(data, folderKindOrvane);

    // 5. A CD image of the fifth game in the folder.
    auto image = std::make_shared<CdImage>();
    CdImageMatch match;
    if (!storeInstall && !holdsOrvaneMarker(data))
        match = findGameCdImage(data, *image);
    const bool fromImage = match.kind == folderKindOrvane;

    // 6. Nothing more to do for the other games.
    if (!fromImage && !holdsOrvaneMarker(data))
        return;

    // 7. What the check of the game files reads.
    gameFilesCheckWanted = true;
    gameFilesSource = GameFilesSource();
    gameFilesSource.kind = ORVANE;
    gameFilesSource.folder = fromImage ? match.imagePath : data;
    windowsEdition = fromImage ? isWindowsEditionImage(match) : detectWindowsEdition(data);
    if (windowsEdition)
        gameFilesSource.kind = 5;
    if (fromImage) {
        gameFilesSource.image = image;
        gameFilesSource.folderInImage = match.folderInImage;
    }
    fileCheckPath = data / "fileCheck.cfg";

    // 8. A plain copy in debug mode is used in place.
    if (debugMode && !storeInstall && !fromImage) {
        startupMessage = "[MAIN] Debug mode, copy of the data: everything in " + data.string() + "\n";
        return;
    }

    // 9. The user folder. Without a program folder or a user's folder it lies in the data folder
    // (the current one).
    fs::path userData = userRoot.empty() ? data / "UserData" : userRoot / "UserData";
    fs::path userGameFolder = userData / getUserDataGameName(folderKindOrvane);
    std::error_code createError;
    fs::create_directories(userGameFolder, createError); // a failure shows when entering it
    if (!enterFolder(userGameFolder)) {
        startupMessage = "[MAIN] Cannot use the user folder " + userGameFolder.string() + ": data folder used\n";
        return;
    }

    // 10. Everything the program writes goes to the user game folder.
    setDataFolderPath(data);
    userFolderInUse = true;
    fileCheckPath = userGameFolder / "fileCheck.cfg";
    userFolder = (userData / "").string();
    backgroundsFolder = "Backgrounds/";
    masksFolder = "Masks/";
    exportsFolder = "Exports/";
    savesFolder = "Saves/";
    fs::create_directories(userGameFolder / "Saves", createError);
    if (windowsEdition) {
        savesFolder = "Saves/Windows/";
        fs::create_directories(userGameFolder / "Saves" / "Windows", createError);
    }
    if (storeInstall) {
        storeInstallFolder = data.string();
        fs::path storeImage = findEntryNoCase(data, "GAME.GOG");
        if (!storeImage.empty()) {
            gameCdImagePath = storeImage.string();
            gameCdCuePath = findStoreCueSheet(data).string();
        }
    }
    if (fromImage) {
        gameCdImagePath = match.imagePath.string();
        gameCdCuePath = match.cuePath.string();
        gameCdFolder = match.folderInImage;
    }

    std::string summary = "[MAIN] ";
    summary += fromImage ? "Player's CD" : storeInstall ? "GOG/Steam installation" : "Copy of the data";
    if (debugMode)
        summary += " (debug mode)";
    summary += ": data in " + data.string();
    summary += " (read only), everything written in " + userGameFolder.string();
    summary += ", configuration in " + userFolder;
    if (fromImage)
        summary += ", everything from the CD image " + gameCdImagePath + " (" + gameCdFolder + ")";
    startupMessage = summary + "\n";
}

void printStartupMessage() {
    // The folders come from the command line, launcher.cfg and the file system: their names may
    // hold line breaks, which must not start lines of their own in the log.
    for (const std::string& message : {takeLauncherFileMessage(), startupMessage}) {
        std::string_view line = message;
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1); // the message's own line end
        if (!line.empty())
            std::fputs((escapeControlCharacters(line) + "\n").c_str(), stdout);
    }
}

void resetFolderSetupForTests() {
    debugMode = false;
    dataFolderPath.clear();
    userFolder.clear();
    userFolderInUse = false;
    backgroundsFolder = "backgrounds_custom/";
    masksFolder = "backgrounds_custom/";
    exportsFolder = "backgrounds_export/";
    savesFolder.clear();
    gameCdImagePath.clear();
    gameCdCuePath.clear();
    gameCdFolder.clear();
    storeInstallFolder.clear();
    startupMessage.clear();
    gameFilesCheckWanted = false;
    windowsEdition = false;
    gameFilesSource = GameFilesSource();
    fileCheckPath.clear();
    exeFolder.clear();
    userRoot.clear();
    unusableDataFolder.clear();
    takeLauncherFileMessage();
}

const std::string& getGameCdImagePath() { return gameCdImagePath; }
const std::string& getGameCdCuePath() { return gameCdCuePath; }
const std::string& getGameCdFolder() { return gameCdFolder; }
const std::string& getStoreInstallFolder() { return storeInstallFolder; }
std::string& getUserFolder() { return userFolder; }
const char* getBackgroundsFolder() { return backgroundsFolder.c_str(); }
const char* getMasksFolder() { return masksFolder.c_str(); }
const char* getExportsFolder() { return exportsFolder.c_str(); }
const char* getSavesFolder() { return savesFolder.c_str(); }
bool isUserFolderInUse() { return userFolderInUse; }
bool isWindowsEdition() { return windowsEdition; }

fs::path getExeFolder() { return exeFolder; }

fs::path getUserDataFolder() { return userRoot / "UserData"; }

std::string describeDataPlace() {
    if (!gameCdImagePath.empty())
        return gameCdImagePath;
    if (!dataFolderPath.empty())
        return fs::path(dataFolderPath).parent_path().string();
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    return ec ? std::string("the working folder") : here.string();
}

// The game's CD image is opened once, at its first use by any thread; later calls give the first
// answer at once. It lives beside the file layer, which reads through it; the CD audio reads its
// track list. (A lock and a state rather than a once-flag, so that tests can start afresh.)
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
                std::printf("[AL] CD image: cannot read the track list %s\n", escapeControlCharacters(cue).c_str());
            std::printf("[AL] CD image: %s and %s in %s\n",
                        countedWords(static_cast<long long>(gameCdImage.files.size()), "file", "files").c_str(),
                        countedWords(gameCdImage.countAudioTracks(), "music track", "music tracks").c_str(),
                        escapeControlCharacters(image).c_str());
        } else {
            std::printf("[AL] CD image: no CD file system in %s\n", escapeControlCharacters(image).c_str());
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
