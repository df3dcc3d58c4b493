// Where the game's data lies and where the program writes, decided once at start by setupFolders
// from the command line, the launcher's settings and the folders themselves. Written only by
// setupFolders on the main thread before any other thread exists; read-only afterwards.
#pragma once
#include "data/gameFilesCheck.h"

#include <filesystem>
#include <string>

// A plain copy of the data is used in place, without a user folder.
extern bool debugMode;
// The folder of the options file: the "UserData" folder with a trailing separator, or empty when
// no user folder is in use (the file then lies in the working folder). "UserData" lies in the
// user's data folder (XDG_DATA_HOME/Zembra), or beside the program when a "UserData" folder is
// already there (a portable copy).
extern std::string userFolder;
// The user game folder exists and is the current directory.
extern bool userFolderInUse;
// Folders of custom masks and exports ("/" at the end; relative to the current directory); the
// backgrounds' folder is the face's.
extern std::string masksFolder;
extern std::string exportsFolder;
// The CD image that holds the game data, its cue sheet, and the game's folder inside it.
extern std::string gameCdImagePath;
extern std::string gameCdCuePath;
extern std::string gameCdFolder;
// The data folder when it is a digital-store installation.
extern std::string storeInstallFolder;
// The folder summary for the log, with its line end; empty when there is none.
extern std::string startupMessage;
// The check of the game files is to be started, on this source, with its cache at fileCheckPath.
extern bool gameFilesCheckWanted;
extern bool windowsEdition;
extern GameFilesSource gameFilesSource;
extern std::filesystem::path fileCheckPath;
// The data folder that could not be entered (made whole), else empty.
extern std::string unusableDataFolder;

// The folder given after "--data", or empty.
std::filesystem::path getDataFolderArgument(int argc, char** argv);
// Stores a folder with a trailing separator in dataFolderPath.
void setDataFolderPath(const std::filesystem::path& folder);
// Tests only: every value back to how it is before setupFolders.
void resetFolderSetupForTests();

const std::string& getGameCdImagePath();
const std::string& getGameCdCuePath();
const std::string& getGameCdFolder();
std::string& getUserFolder();
bool isWindowsEdition();
// The program's folder (with a trailing separator) as setupFolders was given it; empty when unknown.
std::filesystem::path getExeFolder();
// The "UserData" folder (in the user's data folder, or beside a portable program): texture
// packs lie there.
std::filesystem::path getUserDataFolder();
// Where the game's data was looked for, for a player: the CD image, the data folder or the
// working folder.
std::string describeDataPlace();
