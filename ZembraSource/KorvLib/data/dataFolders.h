// Where the game's data lies, as the folder set-up leaves it. Small stand-ins until the folder
// set-up is built: the values start empty and tests or the start-up fill them in.
#pragma once
#include <filesystem>
#include <string>

// The data folder with a trailing separator; empty means the current directory.
extern std::string dataFolderPath;
// The CD image that holds the game data, its cue sheet, and the game's folder inside it.
extern std::string gameCdImagePath;
extern std::string gameCdCuePath;
extern std::string gameCdFolder;

const std::string& getGameCdImagePath();
const std::string& getGameCdCuePath();
const std::string& getGameCdFolder();
// The folder of the options file: the program folder's "UserData" sub-folder with a trailing
// separator, or empty when no user folder is in use (the file then lies in the working folder).
extern std::string userFolder;
std::string& getUserFolder();
// The program's folder (with a trailing separator), empty when unknown.
std::filesystem::path getExeFolder();
// The "UserData" folder beside the program: texture packs lie there.
std::filesystem::path getUserDataFolder();
