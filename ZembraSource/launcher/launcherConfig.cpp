// launcher.cfg: the launcher's settings, which the game program reads too ("ui.language",
// "orvane.dataFolder", "debugMode"). Any lines are read; seven are written.
#include "launcher/launcherFiles.h"

#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// Only the exact texts "true" and "1" count as true; "TRUE", "yes" or an empty value read as
// false. formatLauncherConfig writes 1 or 0, so both states read back.
bool parseSettingsBool(const std::string& value) { return value == "true" || value == "1"; }

} // namespace

bool holdsControlCharacter(std::string_view text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be -61, below 0x20,
    // and count as a control character.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Only the file's line falls back to the old value: the settings in memory keep the new one, so
// the two differ until a value that fits is saved.
std::string storableSettingsLine(const char* file, const char* key, const std::string& value, bool quoted,
                                 const std::string& previous) {
    // A tab, a carriage return or another control character stays on its line and reads back as
    // it was written; only a line feed ends the line wherever it stands.
    std::string line;
    if (formatSettingsLine(key, value, quoted, line))
        return line;
    const std::string kept = findLauncherSetting(previous, key);
    // The value goes into the message with its line feed; launcherLogLine escapes it, so the
    // message stays one line.
    launcherLogLine(std::string("ERROR: ") + key + " \"" + value + "\" holds a line feed, which " + file +
                    " cannot hold: the file keeps \"" + kept + "\"");
    formatSettingsLine(key, kept, quoted, line); // a value read from a line fits on one
    return line;
}

// Reading stops at the first character that is no digit, so "12px" gives 12. One sign is taken at
// most: "+-5" finds no digit after the plus and gives 0.
int32_t parseSettingsInteger(const std::string& value) {
    size_t at = 0;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-'))
        negative = value[at++] == '-';
    int64_t number = 0;
    bool digits = false;
    // std::isdigit is undefined for negative values other than EOF, hence the cast for bytes above
    // 0x7F.
    for (; at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])); ++at) {
        digits = true;
        // The cap lies one above INT32_MAX so that "-2147483648" still comes out exact;
        // "2147483648" reaches the same cap and is clamped to 2147483647 at the end. Capping at
        // every digit keeps the product within 64 bits however long the number is.
        number = std::min<int64_t>(number * 10 + (value[at] - '0'), int64_t(INT32_MAX) + 1); // saturates
    }
    if (!digits)
        return 0;
    number = negative ? -number : number;
    return int32_t(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
}

// Worked out anew at each call, so a folder set for tests counts at once. An empty files folder
// gives the bare name, relative to the current folder.
fs::path getLauncherConfigPath() { return fs::path(getLauncherFilesFolder() + "launcher.cfg"); }

// Lines are applied in file order, so a repeated key ends with its last value. Lines that do not
// parse and unknown keys are passed over without a log entry.
void applyLauncherConfigText(LauncherSettings& settings, const std::string& text) {
    // A key's place here is its index in dataFolders. formatLauncherConfig writes
    // orvane.dataFolder from dataFolders[launcherGameKind], so that index must match the key's
    // place for the folder to read back.
    static const char* const folderKeys[4] = {"veld1.dataFolder", "veld2.dataFolder", "veld3.dataFolder",
                                              "orvane.dataFolder"};
    std::string key, value;
    for (std::string_view line : splitLines(text)) {
        if (!parseSettingsLine(line, key, value))
            continue;
        if (key == "ui.language")
            settings.uiLanguage = value;
        else if (key == "debugMode")
            settings.debugMode = parseSettingsBool(value);
        else if (key == "window.width")
            settings.windowWidth = parseSettingsInteger(value);
        else if (key == "window.height")
            settings.windowHeight = parseSettingsInteger(value);
        else if (key == "window.maximized")
            settings.windowMaximized = parseSettingsBool(value);
        else
            for (int i = 0; i < 4; ++i)
                if (key == folderKeys[i])
                    settings.dataFolders[i] = value;
    }
}

void removeLeftoverSaves(const fs::path& path) {
    for (const std::string& name : removeLeftoverTemporaries(path.string()))
        launcherLog("Removed %s, left by a save of %s that was cut off", name, path.filename());
}

void loadLauncherConfig(LauncherSettings& settings) {
    // Done ahead of the read, so leftovers go even when launcher.cfg is missing or unreadable and
    // the function returns early.
    removeLeftoverSaves(getLauncherConfigPath());
    std::string text, why;
    switch (readSettingsFile(getLauncherConfigPath(), maxLauncherFileBytes, text, why)) {
    case SettingsFileState::Missing: launcherLog("launcher.cfg not found, using defaults"); return;
    case SettingsFileState::Unreadable:
        launcherLog("ERROR: cannot read launcher.cfg (%s): default settings, the file is kept as it is", why);
        return;
    case SettingsFileState::Read: break;
    }
    applyLauncherConfigText(settings, text);
    launcherLogLine("Loaded launcher.cfg: ui.language=" + settings.uiLanguage +
                    " orvane.dataFolder=" + settings.dataFolders[launcherGameKind]);
}

namespace {

std::string storedTextLine(const char* key, const std::string& value, bool quoted, const std::string& previous) {
    return storableSettingsLine("launcher.cfg", key, value, quoted, previous) + "\n";
}

} // namespace

// Only the two texts can hold a line feed, so only they need `previous`; numbers and switches are
// written directly. The veld folders and unknown keys are read but not written, so a save drops
// them from the file.
std::string formatLauncherConfig(const LauncherSettings& settings, const std::string& previous) {
    std::string text = "# Orvane: Newlume - launcher settings\n";
    text += storedTextLine("ui.language", settings.uiLanguage, false, previous);
    text += storedTextLine("orvane.dataFolder", settings.dataFolders[launcherGameKind], true, previous);
    text += std::string("debugMode = ") + (settings.debugMode ? "1" : "0") + "\n";
    text += "window.width = " + std::to_string(settings.windowWidth) + "\n";
    text += "window.height = " + std::to_string(settings.windowHeight) + "\n";
    text += std::string("window.maximized = ") + (settings.windowMaximized ? "1" : "0") + "\n";
    return text;
}

void saveLauncherConfig(const LauncherSettings& settings) {
    // A file that could not be read whole holds what this run never saw: it is left as it is.
    std::string old, why;
    // A missing file passes this test, which lets a first save create it. The text read here also
    // supplies the old values formatLauncherConfig may fall back on.
    if (readSettingsFile(getLauncherConfigPath(), maxLauncherFileBytes, old, why) == SettingsFileState::Unreadable) {
        launcherLog("ERROR: could not write launcher.cfg (it cannot be read: %s; kept as it is)", why);
        return;
    }
    std::string error;
    // The outcome reaches the log alone: callers get no result and cannot tell a failed save from
    // a good one.
    switch (replaceFileContents(getLauncherConfigPath().string(), formatLauncherConfig(settings, old), &error)) {
    case WriteOutcome::Written: break;
    case WriteOutcome::NotSynced:
        launcherLog("ERROR: launcher.cfg %s (%s)", describeUnsyncedOrFailedWrite(WriteOutcome::NotSynced), error);
        break;
    case WriteOutcome::NotWritten: launcherLog("ERROR: could not write launcher.cfg (%s)", error); break;
    }
}
