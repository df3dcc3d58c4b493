// The launcher's own files: its log, its settings file and the UserData tree it prepares for the
// game program. They lie where the game program looks for them: beside the programs for a
// portable copy (a "UserData" folder there), else in the user's data folder for the program.
#pragma once
#include "launcher/launcher.h"
#include "launcher/launcherLogFormat.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

// ---- Folders ----
// The launcher program's folder (UTF-8, with its trailing separator); empty when unknown.
std::string getLauncherFolder();
// The folder of the launcher's files, launcher.cfg, launcher.log and UserData (UTF-8, trailing
// separator): the game program's choice of it (findUserRoot); empty means the current folder.
std::string getLauncherFilesFolder();
// Tests: the files folder to use in place of the one found (empty: back to finding it).
void setLauncherFilesFolderForTests(const std::string& folder);
// The "UserData" folder in the files folder.
std::filesystem::path getUserDataPath();
// Creates the main game's folders in UserData (errors skipped) and logs "UserData ready: ...".
void createUserDataFolders();

// ---- Log ----
// Empties launcher.log and writes its first line "=== Launcher started <local date and time>".
// Without a log file the launcher runs on silently.
void openLauncherLog();
// One line of the log as it is given: the whole line is written and flushed as one unit (threads
// may log at the same time), its control characters escaped (escapeControlCharacters), so a text
// put in it never starts a line of its own. Nothing while the log is not open.
void launcherLogLine(std::string_view line);
// One line of the log from a format and its values (launcherLogFormat.h), written as above: each
// text is put in whole, a NUL in it and what follows included, as `launcherLog("Game %d: data
// folder not valid: '%s'", game, folder)` with `folder` a std::string. (Its C string would end at
// the first NUL: pass the text itself.)
template <class... Values>
void launcherLog(launcherLogFormat::Format<std::type_identity_t<Values>...> format, const Values&... values) {
    const launcherLogFormat::Value put[] = {launcherLogFormat::valueOf(values)..., launcherLogFormat::Value{}};
    launcherLogLine(launcherLogFormat::formatLine(format.text, put, sizeof...(Values)));
}
// The log's path once it is open (tests), else empty.
std::string getLauncherLogPath();
// The log's file descriptor once it is open, else -1: for a last line written where nothing may be
// formatted (a fault's signal handler), after which the program ends.
int getLauncherLogDescriptor();

// ---- Settings file ----
// Lines are read with parseSettingsLine and written with formatSettingsLine (data.h), as the game
// program reads them.
// Whether a text holds a control character (below 0x20, or DEL).
bool holdsControlCharacter(std::string_view text);
// The line (no line end) of a text setting in a settings file (`file`, for the log): the value as
// it is, tabs, carriage returns and other control characters included, reading back the same
// (formatSettingsLine). A value no line can hold (a line feed in it) is not written: the line
// keeps the value the file's text `previous` holds, and the log names the setting.
std::string storableSettingsLine(const char* file, const char* key, const std::string& value, bool quoted,
                                 const std::string& previous);
// The leading decimal number of a value (blanks and a sign before the digits), 0 without digits.
int32_t parseSettingsInteger(const std::string& value);
// The path of launcher.cfg.
std::filesystem::path getLauncherConfigPath();
// Removes what saves of a settings file cut off by a kill left beside it (removeLeftoverTemporaries),
// each logged ("Removed <name>, left by a save of <file> that was cut off").
void removeLeftoverSaves(const std::filesystem::path& path);
// Fills the launcher.cfg fields of the settings from the file, after removing what cut-off saves of
// it left; absent keys keep their values, and so do all of them when the file cannot be read whole.
void loadLauncherConfig(LauncherSettings& settings);
// Applies the lines of a launcher.cfg text to the settings (loadLauncherConfig's reading).
void applyLauncherConfigText(LauncherSettings& settings, const std::string& text);
// The seven lines launcher.cfg is written as, each reading back as the settings hold it; a text
// no line can hold (a line feed in it) keeps its value in `previous`, the file's text (logged).
std::string formatLauncherConfig(const LauncherSettings& settings, const std::string& previous);
// Rewrites launcher.cfg so that a reader sees the old file or the new one, never a part; a file
// that cannot be read whole is left as it is. A failure is logged ("ERROR: could not write
// launcher.cfg") and the settings stay as they are.
void saveLauncherConfig(const LauncherSettings& settings);
