// Game data: what the data subsystem offers the others.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/animationRecords.h"
#include "data/bodyRecords.h"
#include "data/cdImage.h"
#include "data/dataFile.h"
#include "data/dataFolders.h"
#include "data/entryReader.h"
#include "data/gameConstants.h"
#include "data/gameDetection.h"
#include "data/gameFilesCheck.h"
#include "data/hqrCache.h"
#include "data/inputBinding.h"
#include "data/knownEditions.h"
#include "data/languagePacks.h"
#include "data/launcherSetting.h"
#include "data/messageTable.h"
#include "data/options.h"
#include "data/pakArchive.h"
#include "data/textHelpers.h"
#include "data/textLines.h"
#include "data/texturePacks.h"
#include "data/zipArchive.h"

// Folders: setupFolders once, first thing on the main thread, before the log is open, with the
// program's folder (the windowing library's base path) and the user's data folder for the program
// (getUserDataHome), either empty when unknown. It leaves the current directory where the
// program's files go and keeps a summary; printStartupMessage writes it once the log is open. Read
// the results through the accessors of dataFolders.h.
void setupFolders(int argc, char** argv, const std::filesystem::path& programFolder,
                  const std::filesystem::path& userDataHome);
void printStartupMessage();
// Launcher settings ("launcher.cfg" beside the program): the value of a key, empty when absent.
std::string readLauncherSetting(const std::string& key);
// Game files check: after printStartupMessage; runs on its own detached thread when the folder
// set-up found the fifth game's data, logs what is missing or unknown. Safe to leave running at exit.
void startGameFilesCheck();
// Game detection: after the folder set-up; sets gameId and the game constants' table and logs the
// title and names the main window after the game (ends the program when no game is found).
void detectGame();
const char* getGameTitle();

// Embedded files: finds a file built into the program by name (any folder path and letter case);
// sets the bytes and size where asked.
bool findEmbeddedFile(const char* nameOrPath, const uint8_t** bytes = nullptr, size_t* size = nullptr);

// Options file: `options` holds every setting. loadOptionsFile at start-up (defaults, then the
// file); saveOptionsFile whenever the player changes something (false when it could not be saved).
void loadOptionsFile();
bool saveOptionsFile();
// Binding texts of the options file and the launcher: "key:<scancode name>", "pad:<button>",
// "axis:<axis>+" or "-". parseBinding is false for a text that names nothing.
bool parseBinding(const std::string& text, InputBinding& binding);
std::string formatBinding(const InputBinding& binding);
// Action bindings: the live lists of the twelve actions (copies; safe from any thread).
std::vector<InputBinding> getActionBindingList(int action);
void setActionBindings(int action, const std::vector<InputBinding>& bindings);
void resetActionBindings();
std::vector<InputBinding> makeDefaultActionBindings(int action);
ControllerSettings& getControllerSettings();

// Message table: loadTextTable once the game and its language are known (fatal without a
// language file), with the font's width function; findTextEntry(number) gives the text and its
// width, or null.
void loadTextTable(TextWidthFunction measure);
TextEntry* findTextEntry(int number);

// Game constants: CVars[findCVarIndex(id)] is the constant of logical number id; ask hasCVar
// first where a missing constant matters. Game detection sets cvarIdTable = cvarIdTableForGame.
int32_t findCVarIndex(int32_t id);
bool hasCVar(int32_t id);

#include "data/jobSystem.h"

// Launch options (game thread).
void parseLaunchOptions(int argc, char** argv);
void applyLaunchOptions();
// Stops and joins the job workers (at quit).
void stopJobSystem();
