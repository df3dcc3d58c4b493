// Data folders: which game a folder holds and in which form, the folders the rest of the launcher
// uses for it, and the check of the chosen folder. Detection is the game program's own (data):
// names are found without regard to case, and a status query that fails counts as absent.
#include "launcher/gameFolders.h"
#include "launcher/fileCheck.h"

#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"
#include "platform/platform.h"

#include <SDL.h>

namespace fs = std::filesystem;

namespace {

// Read by describePath at each call, so a change moves the options folder of plain copies from the
// next description on.
bool detectionDebug = false;

// The folders inside a store installation and a CD image that hold a trilogy game's files.
const char* const gameCdFolderNames[] = {"KESTOV", "KESTOV2", "KESTOV3"};


// "/a/b/" and "/a/b" name the same folder; the parent of both is "/a".
fs::path withoutTrailingSeparator(fs::path path) {
    // The root has no filename and is its own parent, so without the has_relative_path test "/"
    // would loop for ever.
    while (path.has_relative_path() && !path.has_filename())
        path = path.parent_path();
    return path;
}

// What data a folder holds, once the path is the one that stands for the game.
DataFolderInfo describePath(const fs::path& path) {
    DataFolderInfo info;
    // Asked before the marker files, so a store installation wins over whatever else the folder
    // holds. The kind found, 0 to 2, is also the index into gameCdFolderNames.
    const GameFolderKind store = detectStoreTrilogyGame(path);
    if (store >= 0) {
        const fs::path cdFolder = findEntryNoCase(path, gameCdFolderNames[store]);
        info.found = info.storeInstall = true;
        info.kind = store;
        info.workingFolder = path;
        // The entry found keeps its spelling on disk, which matters where names are
        // case-sensitive; the table's spelling is only the fallback.
        info.gameFolder = cdFolder.empty() ? path / gameCdFolderNames[store] : cdFolder;
        info.optionsFolder = getUserDataPath();
        return info;
    }
    // The first marker found decides: a folder with the markers of several games counts as the
    // lowest kind.
    for (GameFolderKind kind = folderKindVeld1; kind <= folderKindOrvane; ++kind) {
        if (!folderHasEntry(path, getMarkerPakName(kind)))
            continue;
        info.found = true;
        info.kind = kind;
        info.gameFolder = info.workingFolder = path;
        if (kind == folderKindOrvane) {
            info.storeInstall = folderHasEntry(path, "goggame-4702283519.info");
            info.windowsEdition = detectWindowsEdition(path);
        }
        // In debug mode a plain copy keeps its options beside the data, while a store installation
        // still uses the user data folder.
        info.optionsFolder = detectionDebug && !info.storeInstall ? path : getUserDataPath();
        return info;
    }
    // This image is gone when the function returns. Only what the match says is kept, so whoever
    // wants to read the image has to find it again. gameFolder stays empty in this case.
    CdImage image;
    const CdImageMatch match = findCdImages(path, image);
    if (match.kind >= 0) {
        info.found = info.cdImage = true;
        info.kind = match.kind;
        info.imageFolder = match.folderInImage;
        info.windowsEdition = isWindowsEditionImage(match);
        info.workingFolder = path;
        info.optionsFolder = getUserDataPath();
    }
    return info;
}

// Goes by the flags validateDataFolder sets, so it means something only after them and for a valid
// folder.
const char* describeForm(const LauncherState& state) {
    if (state.dataIsStoreInstall)
        return "GOG installation";
    return state.dataIsCdImage ? "the player's CD image" : "copy of the data";
}

} // namespace

void setDetectionDebugMode(bool debug) { detectionDebug = debug; }
bool isDetectionDebugMode() { return detectionDebug; }

bool existsAt(const fs::path& path) {
    // The error-code overload does not throw: a folder that may not be read, like a link to
    // nothing, simply gives false.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
}

GameFolderKind detectStoreTrilogyGame(const fs::path& folder) {
    for (GameFolderKind kind = folderKindVeld1; kind <= folderKindVeld3; ++kind)
        if (detectStoreInstall(folder, kind))
            return kind;
    return -1;
}

CdImageMatch findCdImages(const fs::path& folder, CdImage& image) { return findGameCdImage(folder, image); }

DataFolderInfo describeDataFolder(const std::string& folder) {
    if (folder.empty())
        return {};
    // Separators go first, because the parent of "/a/b/" would be "/a/b" and the step up below
    // would stay in the same folder.
    fs::path path = withoutTrailingSeparator(fs::path(folder));
    // A store installation chosen through its CD folder stands for the installation.
    if (detectStoreTrilogyGame(path) < 0 && path.has_parent_path() && detectStoreTrilogyGame(path.parent_path()) >= 0)
        path = path.parent_path();
    return describePath(path);
}

// This and the two below describe the folder afresh, reading the disk each time; an empty or
// unrecognised folder gives -1 or false.
GameFolderKind getFolderGameKind(const std::string& folder) { return describeDataFolder(folder).kind; }
bool isStoreDataFolder(const std::string& folder) { return describeDataFolder(folder).storeInstall; }
bool isCdImageDataFolder(const std::string& folder) { return describeDataFolder(folder).cdImage; }

bool openDataFolderCdImage(const DataFolderInfo& info, CdImage& image) {
    return info.cdImage && findCdImages(info.workingFolder, image).kind >= 0;
}

std::vector<GameFilesSource> buildFileCheckSources(const std::string& folder) {
    const DataFolderInfo info = describeDataFolder(folder);
    if (!info.found)
        return {};
    GameFilesSource source;
    // Chosen by the edition alone and not by info.kind, so the caller must pass a main-game
    // folder.
    source.kind = info.windowsEdition ? 5 : ORVANE;
    if (info.cdImage) {
        // Shared, because the source handed back has to keep the image open after this function
        // ends.
        auto image = std::make_shared<CdImage>();
        const CdImageMatch match = findCdImages(info.workingFolder, *image);
        if (match.kind < 0)
            return {};
        source.folder = match.imagePath;
        source.image = image;
        source.folderInImage = match.folderInImage;
    } else {
        source.folder = info.gameFolder;
    }
    return {source};
}

// A folder with no known game gets the path directly inside it and nothing is created; otherwise
// asking for the path also makes the options folder.
fs::path getGameOptionsPath(const std::string& folder) {
    const DataFolderInfo info = describeDataFolder(folder);
    if (!info.found)
        return fs::path(folder) / "veld_remaster.cfg";
    std::error_code ignored; // a folder that cannot be made fails the options file's own open
    fs::create_directories(info.optionsFolder, ignored);
    return info.optionsFolder / "veld_remaster.cfg";
}

std::string getGameOptionsPathText(const std::string& folder) { return getGameOptionsPath(folder).string(); }

std::string getFileCheckCachePath(GameFolderKind kind) {
    return (getUserDataPath() / getUserDataGameName(kind) / "fileCheck.cfg").string();
}

void recheckDataFolders(LauncherSettings& settings) {
    std::string& entry = settings.dataFolders[folderKindOrvane];
    if (!entry.empty() && getFolderGameKind(entry) == folderKindOrvane)
        return;
    const std::string portable = (getUserDataPath() / getUserDataGameName(folderKindOrvane) / "GAME").string();
    if (getFolderGameKind(portable) == folderKindOrvane) {
        // Logged before the entry is overwritten, since the reason given depends on whether it was
        // empty.
        launcherLog("%s: data folder %s (%s)", getUserDataGameName(folderKindOrvane), portable,
                    entry.empty() ? "portable copy found" : "the chosen one is gone or has not the game");
        entry = portable;
        return;
    }
    // A folder that exists but lacks the game keeps its entry; only one that has vanished is
    // cleared.
    if (!entry.empty() && !existsAt(fs::path(entry))) {
        launcherLog("%s: data folder %s is gone and no portable copy: cleared", getUserDataGameName(folderKindOrvane), entry);
        entry.clear();
    }
}

void validateDataFolder(LauncherState& state) {
    const GameFolderKind game = state.chosenGame;
    // A copy, so the path stays the same while loadGameOptions writes to the settings.
    const std::string folder = state.settings.dataFolders[game];
    state.dataFolderValid = !folder.empty() && getFolderGameKind(folder) == game;
    state.dataIsStoreInstall = state.dataFolderValid && isStoreDataFolder(folder);
    state.dataIsCdImage = state.dataFolderValid && isCdImageDataFolder(folder);
    // The last folder's results go before anything can return early, so they are never shown for
    // this one.
    state.unknownFiles.clear();
    state.missingFiles.clear();
    state.filesAccepted = false;
    state.pendingPlay.clear();
    state.gameLanguages.clear();

    if (!state.dataFolderValid) {
        stopFileCheck();
        state.fileCheckRunning = false;
        // Kinds count from 0 and the log from 1: kind 0 is written as "Game 1".
        launcherLog("Game %d: data folder not valid: '%s'", int(game) + 1, folder);
        return;
    }
    // Comes before the language check below, which so has the last word on gamedataLanguage.
    loadGameOptions(folder, state.settings);
    state.gameLanguages = scanLanguageFolders(folder);
    const std::vector<GameFilesSource> sources = buildFileCheckSources(folder);
    if (!sources.empty()) {
        // Starting also stops a check still running for the previous folder, so this branch needs
        // no stopFileCheck.
        startFileCheck(sources, getFileCheckCachePath(game));
        state.fileCheckRunning = true;
        state.fileCheckStartTicks = SDL_GetTicks64();
    } else {
        // The CD image found a moment ago could not be opened again: the last folder's check
        // must not report for this one.
        stopFileCheck();
        state.fileCheckRunning = false;
        launcherLog("Game files: the CD image could not be opened, no files check");
    }

    // A language the folder does not offer gives way to the first in the list, or to an empty text
    // when the list is empty.
    std::string& language = state.settings.gamedataLanguage;
    bool offered = false;
    for (const LanguageEntry& entry : state.gameLanguages)
        offered = offered || entry.code == language;
    if (!offered)
        language = state.gameLanguages.empty() ? std::string() : state.gameLanguages.front().code;

    launcherLog("%s: data folder OK: %s (%s, %s)", getUserDataGameName(folderKindOrvane), folder, describeForm(state),
                countedWords(static_cast<long long>(state.gameLanguages.size()), "language", "languages"));
}
