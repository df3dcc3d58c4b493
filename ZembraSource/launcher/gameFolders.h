// What the launcher knows of a data folder and does with it: which game it holds and in which
// form, which languages it offers, the game's options file in it, and starting the game program
// there. Every answer is worked out from the disk at the call; nothing is kept between calls.
// Everything here runs on the interface thread.
#pragma once
#include "launcher/launcher.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// ---- Data folders ----
// What a data folder holds.
struct DataFolderInfo {
    bool found = false;        // one of the four kinds of game data
    bool storeInstall = false; // a digital-store installation
    bool cdImage = false;      // the data is a CD image lying in the folder
    std::string imageFolder;   // CD images: the game's folder inside the image
    bool windowsEdition = false;
    GameFolderKind kind = -1;
    std::filesystem::path workingFolder; // the game program starts in it
    std::filesystem::path gameFolder;    // the game's own files; empty for CD images
    std::filesystem::path optionsFolder; // the folder of the options file
};

// The launcher's copy of the debug flag (debugMode of launcher.cfg), set once at start: in debug
// mode a plain copy of the data keeps its options file and language folders in itself.
void setDetectionDebugMode(bool debug);
bool isDetectionDebugMode();
// Whether anything is at the path (links followed); a status query that fails counts as nothing.
bool existsAt(const std::filesystem::path& path);
DataFolderInfo describeDataFolder(const std::string& folder);
GameFolderKind getFolderGameKind(const std::string& folder);
bool isStoreDataFolder(const std::string& folder);
bool isCdImageDataFolder(const std::string& folder);
// The trilogy game (0 to 2) whose store installation the folder is, or -1.
GameFolderKind detectStoreTrilogyGame(const std::filesystem::path& folder);
// The first CD image of a game in the folder (cue sheets first); on a match `image` stays open on it.
CdImageMatch findCdImages(const std::filesystem::path& folder, CdImage& image);
// Opens the CD image of a description that has one; false without touching the disk otherwise.
bool openDataFolderCdImage(const DataFolderInfo& info, CdImage& image);
// The sources of the files check of a main-game folder; empty when nothing is to be checked.
std::vector<GameFilesSource> buildFileCheckSources(const std::string& folder);
// The folder's options file ("veld_remaster.cfg" in its options folder, which is created).
std::filesystem::path getGameOptionsPath(const std::string& folder);
std::string getGameOptionsPathText(const std::string& folder);
// The files check's cache of a game kind, "UserData/Orvane/fileCheck.cfg"; nothing is created.
std::string getFileCheckCachePath(GameFolderKind kind);
// At start: a main-game folder that is gone or holds no game gives way to the portable copy, and a
// gone one with no portable copy is cleared.
void recheckDataFolders(LauncherSettings& settings);
// Checks the chosen data folder: loads its options and languages and starts its files check.
void validateDataFolder(LauncherState& state);

// ---- Languages ----
// The game languages of a folder: "INSTALLED" first, then the complete language folders and
// archives; empty when the folder holds no main game.
std::vector<LanguageEntry> scanLanguageFolders(const std::string& folder);
std::vector<LanguageEntry> findInstalledOrvaneEdition(const DataFolderInfo& info);
// The installed language's code from the size of the edition's FRANCAIS.PAK; empty when unknown.
std::string installedLanguageOfFolder(const std::filesystem::path& folder);
std::string installedLanguageOfImage(const CdImage& image, const std::string& folderInImage);
std::string languageOfMessageFileSize(int64_t size);

// ---- The game's options file ----
// The game-option fields of the settings from the folder's options file (defaults for what it
// lacks, and all defaults when it is missing or cannot be read).
void loadGameOptions(const std::string& folder, LauncherSettings& settings);
// Rewrites the launcher's keys of the options file in place and keeps every other line as it is;
// false (the old file untouched) when it could not be read or written.
bool saveGameOptions(const std::string& folder, const LauncherSettings& settings);
// The two halves, on texts: the settings from an options file's text, and the new text of a file
// (given as it is, or empty for none) with the settings written into it.
void applyGameOptionsText(const std::string& text, LauncherSettings& settings);
std::string mergeGameOptionsText(const std::string& text, const LauncherSettings& settings);

// ---- Starting the game ----
// Starts the game program beside the launcher in the game's working folder, without waiting:
// 0 started, 1 no program at its path, 2 the process could not be created.
int startGame(const LauncherSettings& settings, const std::string& gameName);
// Opens a web address with the desktop's opener (xdg-open, found on the search path) without
// waiting for it; when it cannot be started, or ends with a failure, the log says that `what`
// could not be opened and names the address.
void openWebAddress(const char* what, const std::string& address);
// The game program's arguments after its path: "--game", the name, "--debug" or "--final", then
// "--lang" and the language when one is set.
std::vector<std::string> buildGameArguments(const LauncherSettings& settings, const std::string& gameName);
// Tests: the folder in which startGame looks for the game program (empty: the launcher's own).
void setGameProgramFolderForTests(const std::string& folder);
