// The game's options file as the launcher reads and rewrites it: the launcher owns 22 keys and the
// twelve control keys; it replaces their lines in place, appends the missing ones and keeps every
// other line (the game program's header, comments, touch, cheat and developer keys) byte for byte.
#include "launcher/gameFolders.h"

#include "launcher/launcherFiles.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>

namespace fs = std::filesystem;

namespace {

// A real options file is a few kilobytes; a larger one is not the game's and is left alone.
constexpr size_t maxGameOptionsFileBytes = 1u << 20;

enum class OptionForm { QuotedText, PlainText, Integer, Boolean };

// One owned setting: its key, how its value is written, and the field that holds it.
struct OwnedOption {
    const char* key;
    OptionForm form;
    std::string LauncherSettings::*text;
    int32_t LauncherSettings::*integer;
    bool LauncherSettings::*flag;
    int32_t low, high; // integers kept within them on reading (low > high: not kept)
};

constexpr OwnedOption textOption(const char* key, std::string LauncherSettings::*field, bool quoted) {
    return {key, quoted ? OptionForm::QuotedText : OptionForm::PlainText, field, nullptr, nullptr, 1, 0};
}
constexpr OwnedOption integerOption(const char* key, int32_t LauncherSettings::*field, int32_t low = 1, int32_t high = 0) {
    return {key, OptionForm::Integer, nullptr, field, nullptr, low, high};
}
constexpr OwnedOption booleanOption(const char* key, bool LauncherSettings::*field) {
    return {key, OptionForm::Boolean, nullptr, nullptr, field, 1, 0};
}

// In the order in which they are written and, when missing, appended.
const OwnedOption ownedOptions[] = {
    textOption("gamedata.language", &LauncherSettings::gamedataLanguage, true),
    integerOption("graphics.frameLimit", &LauncherSettings::frameLimit),
    booleanOption("graphics.vsync", &LauncherSettings::vsync),
    integerOption("graphics.aspect", &LauncherSettings::aspect),
    integerOption("graphics.resolution", &LauncherSettings::resolution),
    integerOption("graphics.integerScale", &LauncherSettings::integerScale),
    integerOption("graphics.integerResolution", &LauncherSettings::integerResolution),
    booleanOption("graphics.fullscreen", &LauncherSettings::fullscreen),
    booleanOption("postprocessing.filmGrain", &LauncherSettings::filmGrain),
    booleanOption("postprocessing.scanlines", &LauncherSettings::scanlines),
    integerOption("postprocessing.scanlineLevel", &LauncherSettings::scanlineLevel, 1, 4),
    booleanOption("postprocessing.bloom", &LauncherSettings::bloom),
    booleanOption("postprocessing.ssao", &LauncherSettings::ssao),
    integerOption("postprocessing.antialiasing", &LauncherSettings::antialiasing),
    booleanOption("graphics.customBackgrounds", &LauncherSettings::customBackgrounds),
    booleanOption("graphics.enhancedText", &LauncherSettings::enhancedText),
    textOption("graphics.renderer", &LauncherSettings::renderer, false),
    integerOption("audio.musicVolume", &LauncherSettings::musicVolume, 0, 100),
    integerOption("audio.soundVolume", &LauncherSettings::soundVolume, 0, 100),
    textOption("audio.voices", &LauncherSettings::voices, true),
    booleanOption("controller.modernStick", &LauncherSettings::modernStick),
    booleanOption("controller.vibration", &LauncherSettings::vibration),
};

const OwnedOption* findOwnedOption(const std::string& key) {
    for (const OwnedOption& option : ownedOptions)
        if (key == option.key)
            return &option;
    return nullptr;
}

// The action of a "controls.<action>" key, -1 for any other key.
int controlActionOfKey(const std::string& key) {
    static const std::string prefix = "controls.";
    if (key.compare(0, prefix.size(), prefix) != 0)
        return -1;
    for (int action = 0; action < GAME_ACTION_COUNT; ++action)
        if (key.compare(prefix.size(), std::string::npos, controlActionNames[action]) == 0)
            return action;
    return -1;
}

void storeValue(const OwnedOption& option, const std::string& value, LauncherSettings& settings) {
    switch (option.form) {
    case OptionForm::QuotedText:
    case OptionForm::PlainText: settings.*option.text = value; break;
    case OptionForm::Boolean: settings.*option.flag = value == "true" || value == "1"; break;
    case OptionForm::Integer: {
        int32_t number = parseSettingsInteger(value);
        if (option.low <= option.high)
            number = std::clamp(number, option.low, option.high);
        settings.*option.integer = number;
        break;
    }
    }
}

// The line of one owned setting; `previous` is the file's text, whose value a text no line can
// hold leaves in place.
std::string ownedLine(const OwnedOption& option, const LauncherSettings& settings, const std::string& previous) {
    std::string line = std::string(option.key) + " = ";
    switch (option.form) {
    case OptionForm::QuotedText:
    case OptionForm::PlainText:
        return storableSettingsLine("veld_remaster.cfg", option.key, settings.*option.text,
                                    option.form == OptionForm::QuotedText, previous);
    case OptionForm::Boolean: return line + (settings.*option.flag ? "true" : "false");
    case OptionForm::Integer: return line + std::to_string(settings.*option.integer);
    }
    return line;
}

// The owned lines to write, in table order: the 22 settings, and the twelve control lines when the
// settings hold the twelve binding lists (before any options were loaded they hold none).
std::vector<std::pair<std::string, std::string>> ownedLines(const LauncherSettings& settings, const std::string& previous) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const OwnedOption& option : ownedOptions)
        lines.emplace_back(option.key, ownedLine(option, settings, previous));
    if (settings.bindings.size() == size_t(GAME_ACTION_COUNT)) {
        for (int action = 0; action < GAME_ACTION_COUNT; ++action) {
            const std::string key = std::string("controls.") + controlActionNames[action];
            lines.emplace_back(key, key + " = " + formatBindingList(settings.bindings[size_t(action)]));
        }
    }
    return lines;
}

void setGameOptionDefaults(LauncherSettings& settings) {
    const LauncherSettings defaults;
    for (const OwnedOption& option : ownedOptions) {
        if (option.text)
            settings.*option.text = defaults.*option.text;
        else if (option.integer)
            settings.*option.integer = defaults.*option.integer;
        else
            settings.*option.flag = defaults.*option.flag;
    }
    settings.bindings.clear();
    for (int action = 0; action < GAME_ACTION_COUNT; ++action)
        settings.bindings.push_back(makeDefaultActionBindings(action));
}

// Whether the file carries no write permission at all: the player marked it read-only, and a save
// respects that (a rename over it would not).
bool isMarkedReadOnly(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status))
        return false;
    const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & write) == fs::perms::none;
}

} // namespace

void applyGameOptionsText(const std::string& text, LauncherSettings& settings) {
    for (std::string_view line : splitLines(text)) {
        std::string key, value;
        if (!parseSettingsLine(line, key, value))
            continue;
        if (const OwnedOption* option = findOwnedOption(key))
            storeValue(*option, value, settings);
        else if (const int action = controlActionOfKey(key); action >= 0 && settings.bindings.size() > size_t(action))
            settings.bindings[size_t(action)] = parseBindingList(value);
    }
}

namespace {

// The file's text with the owned lines in place of theirs and the missing ones appended.
std::string mergeOwnedLines(const std::string& text, const std::vector<std::pair<std::string, std::string>>& owned) {
    std::vector<bool> written(owned.size(), false);
    std::string out;
    out.reserve(text.size() + 2048);
    // The file's own line break for lines added at its end; a new file takes the platform's.
    std::string lineBreak = "\n";
    bool breakKnown = false;
    std::string_view lastEnding = "\n";
    for (std::string_view line : splitLines(text)) {
        // What follows the line in the file up to its line feed: "", "\n", "\r\n" (or more CRs).
        const size_t end = size_t(line.data() - text.data()) + line.size();
        const size_t feed = text.find('\n', end);
        const std::string_view ending =
            std::string_view(text).substr(end, feed == std::string::npos ? std::string::npos : feed + 1 - end);
        if (!breakKnown && !ending.empty()) {
            lineBreak = ending.size() >= 2 && ending[ending.size() - 2] == '\r' ? "\r\n" : "\n";
            breakKnown = true;
        }
        lastEnding = ending;
        std::string key, value;
        size_t index = owned.size();
        if (parseSettingsLine(line, key, value))
            for (index = 0; index < owned.size() && owned[index].first != key; ++index) {
            }
        if (index < owned.size()) {
            out += owned[index].second;
            written[index] = true;
        } else {
            out += line;
        }
        out += ending;
    }
    bool appended = false;
    for (size_t i = 0; i < owned.size(); ++i) {
        if (written[i])
            continue;
        // The file's last line had no line feed of its own: a lone CR only lacks its LF.
        if (!appended && lastEnding.empty())
            out += lineBreak;
        else if (!appended && lastEnding.back() != '\n')
            out += '\n';
        appended = true;
        out += owned[i].second + lineBreak;
    }
    return out;
}

} // namespace

std::string mergeGameOptionsText(const std::string& text, const LauncherSettings& settings) {
    return mergeOwnedLines(text, ownedLines(settings, text));
}

void loadGameOptions(const std::string& folder, LauncherSettings& settings) {
    setGameOptionDefaults(settings);
    const fs::path path = getGameOptionsPath(folder);
    removeLeftoverSaves(path);
    std::string text, why;
    switch (readSettingsFile(path, maxGameOptionsFileBytes, text, why)) {
    case SettingsFileState::Missing:
        launcherLog("No veld_remaster.cfg in the data folder yet (default settings, first language)");
        return;
    case SettingsFileState::Unreadable:
        launcherLog("ERROR: cannot read %s (%s): default settings, the file is kept as it is", path, why);
        return;
    case SettingsFileState::Read: break;
    }
    applyGameOptionsText(text, settings);
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, " frameLimit=%d vsync=%d filmGrain=%d scanlines=%d bloom=%d ssao=%d",
                  int(settings.frameLimit), int(settings.vsync), int(settings.filmGrain), int(settings.scanlines),
                  int(settings.bloom), int(settings.ssao));
    launcherLogLine("Game config: language=" +
                    (settings.gamedataLanguage.empty() ? std::string("(first available)") : settings.gamedataLanguage) +
                    numbers);
}

bool saveGameOptions(const std::string& folder, const LauncherSettings& settings) {
    const fs::path path = getGameOptionsPath(folder);
    std::string text, why;
    if (readSettingsFile(path, maxGameOptionsFileBytes, text, why) == SettingsFileState::Unreadable) {
        launcherLog("ERROR: could not write %s (it cannot be read: %s; kept as it is)", path, why);
        return false;
    }
    if (isMarkedReadOnly(path)) {
        launcherLog("ERROR: could not write %s (read-only, or a protected folder)", path);
        return false;
    }
    const auto owned = ownedLines(settings, text);
    std::string error;
    const WriteOutcome written = replaceFileContents(path.string(), mergeOwnedLines(text, owned), &error);
    if (written == WriteOutcome::NotWritten) {
        // Only a refusal of the system is a protection; a full disk or EIO is told as it is.
        const bool refused = errno == EACCES || errno == EPERM || errno == EROFS;
        launcherLog("ERROR: could not write %s%s: %s", path, refused ? " (read-only, or a protected folder)" : "", error);
        return false;
    }
    std::string summary;
    for (const auto& [key, line] : owned)
        summary += (summary.empty() ? "" : "; ") + line;
    launcherLogLine("Wrote to veld_remaster.cfg: " + summary);
    if (written == WriteOutcome::NotSynced)
        launcherLog("ERROR: %s %s (%s)", path, describeUnsyncedOrFailedWrite(written), error);
    return true;
}
