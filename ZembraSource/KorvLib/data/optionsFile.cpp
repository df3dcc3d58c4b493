// Reading and writing veld_remaster.cfg.
#include "data/data.h"
#include "data/dataFile.h"
#include "data/dataFolders.h"
#include "data/inputBinding.h"
#include "data/optionsRecord.h"
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace {

// A real file is a few kilobytes; anything past this is not read.
constexpr size_t maxOptionsFileSize = 1 << 20;

enum ValueKind { VALUE_BOOL, VALUE_INT, VALUE_TEXT };

struct OptionKey {
    const char* key;
    ValueKind kind;
    void* (*field)(); // the setting it holds
    size_t capacity;  // texts: bytes of the field, with the terminator
    bool quoted;      // texts: written in double quotes
};

#define BOOL_KEY(name, member)                                                                                                   \
    {                                                                                                                            \
        name, VALUE_BOOL, []() -> void* { return &options.member; }, 0, false                                                    \
    }
#define INT_KEY(name, member)                                                                                                    \
    {                                                                                                                            \
        name, VALUE_INT, []() -> void* { return &options.member; }, 0, false                                                     \
    }
#define TEXT_KEY(name, member, quoted)                                                                                           \
    {                                                                                                                            \
        name, VALUE_TEXT, []() -> void* { return options.member; }, sizeof options.member, quoted                                \
    }

const OptionKey optionKeys[] = {
    BOOL_KEY("graphics.fullscreen", fullscreen),
    INT_KEY("graphics.frameLimit", frameLimit),
    BOOL_KEY("graphics.vsync", vsync),
    INT_KEY("graphics.aspect", aspect),
    INT_KEY("graphics.resolution", resolution),
    INT_KEY("graphics.integerScale", integerScale),
    INT_KEY("graphics.integerResolution", integerResolution),
    BOOL_KEY("graphics.enhancedText", enhancedText),
    BOOL_KEY("graphics.customBackgrounds", customBackgrounds),
    TEXT_KEY("graphics.renderer", renderer, false),
    BOOL_KEY("postprocessing.bloom", bloom),
    BOOL_KEY("postprocessing.filmGrain", filmGrain),
    BOOL_KEY("postprocessing.scanlines", scanlines),
    INT_KEY("postprocessing.scanlineLevel", scanlineLevel),
    BOOL_KEY("postprocessing.ssao", ssao),
    INT_KEY("postprocessing.antialiasing", antialiasing),
    INT_KEY("audio.musicVolume", musicVolume),
    INT_KEY("audio.soundVolume", soundVolume),
    TEXT_KEY("audio.voices", voices, true),
    TEXT_KEY("audio.soundFont", soundFont, true),
    BOOL_KEY("cheats.enabled", cheatsEnabled),
    BOOL_KEY("cheats.infiniteLife", infiniteLife),
    TEXT_KEY("gamedata.language", language, true),
    BOOL_KEY("debug.graphicsValidation", graphicsValidation),
    BOOL_KEY("debug.logLifeScripts", logLifeScripts),
    BOOL_KEY("debug.logDrawOrder", logDrawOrder),
    BOOL_KEY("debug.dumpLifeScripts", dumpLifeScripts),
    BOOL_KEY("debug.generateNativeLifeScripts", generateNativeLifeScripts),
    BOOL_KEY("debug.enableNativeLifeScripts", enableNativeLifeScripts),
    {"controller.modernStick", VALUE_BOOL, []() -> void* { return &getControllerSettings().modernStick; }, 0, false},
    {"controller.vibration", VALUE_BOOL, []() -> void* { return &getControllerSettings().vibration; }, 0, false},
};

#undef BOOL_KEY
#undef INT_KEY
#undef TEXT_KEY

const OptionKey* findOptionKey(std::string_view key) {
    for (const OptionKey& k : optionKeys)
        if (key == k.key)
            return &k;
    return nullptr;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The decimal number at the start of a text (after blanks), 0 when there is none; kept in range.
int32_t leadingInt(std::string_view value) {
    std::string text(value.substr(0, 64));
    long long n = std::strtoll(text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

int32_t clampInt(int32_t v, int32_t low, int32_t high) { return std::clamp(v, low, high); }

// Copies a text into a fixed field, cut so that the terminator fits and no character is split.
void storeText(char* field, size_t capacity, std::string_view text) {
    size_t n = std::min(text.size(), capacity - 1);
    if (n < text.size()) {
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) // text[n] continues a character
            --n;
    }
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// One "key = value" line. The value is the rest of the line, trimmed; texts lose one leading and
// one trailing double quote, so names with blanks survive; booleans look at its first word.
void parseKeyLine(std::string_view line) {
    std::string_view rest = trimText(line, kSpaces);
    size_t keyEnd = 0;
    while (keyEnd < rest.size() && !isSpace(rest[keyEnd]))
        ++keyEnd;
    std::string_view key = rest.substr(0, keyEnd);
    rest = trimText(rest.substr(keyEnd), kSpaces);
    if (key.empty() || rest.empty() || rest.front() != '=')
        return; // a key glued to its "=" is one word and no setting
    std::string_view value = trimText(rest.substr(1), kSpaces);
    if (value.empty())
        return;
    const OptionKey* k = findOptionKey(key);
    if (!k)
        return;
    switch (k->kind) {
    case VALUE_BOOL: {
        size_t wordEnd = 0;
        while (wordEnd < value.size() && !isSpace(value[wordEnd]))
            ++wordEnd;
        std::string_view word = value.substr(0, wordEnd);
        *static_cast<bool*>(k->field()) = word == "true" || word == "1";
        break;
    }
    case VALUE_INT:
        *static_cast<int32_t*>(k->field()) = leadingInt(value);
        if (k->field() == &options.scanlineLevel)
            options.scanlineLevel = clampInt(options.scanlineLevel, 1, 4);
        break;
    case VALUE_TEXT:
        if (!value.empty() && value.front() == '"')
            value.remove_prefix(1);
        if (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
        storeText(static_cast<char*>(k->field()), k->capacity, value);
        break;
    }
}

void clampOptions() {
    Options& o = options;
    if (o.frameLimit != 0)
        o.frameLimit = clampInt(o.frameLimit, 15, 1000);
    if (o.aspect < 0 || o.aspect > 4)
        o.aspect = 0;
    if (o.resolution != 0 && (o.resolution < 320 || o.resolution > 3840))
        o.resolution = 0;
    if (o.integerScale < -1 || o.integerScale > 21)
        o.integerScale = 0;
    if (o.integerResolution < 0 || o.integerResolution > 21)
        o.integerResolution = 0;
    if (o.antialiasing < 0 || o.antialiasing > 1)
        o.antialiasing = 0;
    o.musicVolume = clampInt(o.musicVolume, 0, 100);
    o.soundVolume = clampInt(o.soundVolume, 0, 100);
}

// A number of a touch line: strtof/strtol from `pos`, which moves past it; false when none.
bool readFloat(const std::string& s, size_t& pos, float& out) {
    const char* start = s.c_str() + pos;
    char* end = nullptr;
    float v = std::strtof(start, &end);
    if (end == start)
        return false;
    out = v;
    pos += size_t(end - start);
    return true;
}

bool readInt(const std::string& s, size_t& pos, int32_t& out) {
    const char* start = s.c_str() + pos;
    char* end = nullptr;
    long long v = std::strtoll(start, &end, 10);
    if (end == start)
        return false;
    out = int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    pos += size_t(end - start);
    return true;
}

// 0 to 1, with not-a-number as 0 and no negative zero.
float clampUnit(float v) {
    if (std::isnan(v))
        return 0.0f;
    return std::clamp(v, 0.0f, 1.0f) + 0.0f;
}

std::string boolText(bool b) { return b ? "true" : "false"; }

// A text value as it goes into the file: line breaks and other control bytes would end the line
// or start a new setting, so they are left out.
std::string fileText(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p)
        if (uint8_t(*p) >= 32)
            out += *p;
    return out;
}

std::string unquotedText(const char* text) {
    std::string value(trimText(fileText(text), kSpaces));
    return value.empty() ? "auto" : value;
}

std::string keyLine(const char* key) {
    const OptionKey* k = findOptionKey(key);
    std::string line = std::string(key) + " = ";
    switch (k->kind) {
    // Either thread may save while the other changes a value (the volumes, the controller switches,
    // the graphics engine's name).
    case VALUE_BOOL: line += boolText(loadSharedOption(*static_cast<bool*>(k->field()))); break;
    case VALUE_INT: line += std::to_string(loadSharedOption(*static_cast<int32_t*>(k->field()))); break;
    case VALUE_TEXT: {
        const std::string text = loadSharedOption(static_cast<const char*>(k->field()));
        if (k->quoted) {
            line += '"';
            line += fileText(text.c_str());
            line += '"';
        } else { // without quotes, blanks at the ends would be lost on reading, and an empty
                 // value would not be read at all: an empty renderer name chooses automatically
            line += unquotedText(text.c_str());
        }
        break;
    }
    }
    return line;
}

std::mutex saveLock; // the game thread and the full-screen toggle may both save
// The options file that the last load found but could not read: the next save moves it aside.
std::string keptOptionsFile;

// Whether anything is at the path, the path itself rather than what it points to: a link that
// leads nowhere or round in a loop is there too.
bool isTaken(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// "<path>.<date>-<time>.bad", with a number added when a copy of that second exists.
std::string datedBadCopyName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + "." + stamp + ".bad";
    for (int n = 2; isTaken(name); ++n)
        name = path + "." + stamp + "-" + std::to_string(n) + ".bad";
    return name;
}

} // namespace

std::string getOptionsFilePath() { return getUserFolder() + "veld_remaster.cfg"; }

void parseControlsLine(const std::string& line) {
    size_t equals = line.find('=');
    if (equals == std::string::npos || !startsWith(line, "controls."))
        return;
    const std::string name(trimEnd(std::string_view(line).substr(9, equals < 9 ? 0 : equals - 9)));
    const std::string value(trimEnd(std::string_view(line).substr(equals + 1), "\r\n"));
    int action = findControlAction(name);
    if (action < 0)
        return;
    setActionBindings(action, parseBindingList(value));
}

void parseTouchLine(const std::string& line) {
    if (!startsWith(line, "touch."))
        return;
    size_t pos = 6;
    size_t nameEnd = pos;
    while (nameEnd < line.size() && line[nameEnd] != ' ' && line[nameEnd] != '\t' && line[nameEnd] != '=')
        ++nameEnd;
    std::string name = line.substr(pos, nameEnd - pos);
    if (name.empty() || name.size() > 63)
        return;
    pos = nameEnd;
    while (pos < line.size() && isSpace(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != '=')
        return;
    ++pos;
    float x = -1.0f, y = -1.0f;
    int32_t size = 100;
    if (!readFloat(line, pos, x))
        return; // a name alone is no setting
    if (readFloat(line, pos, y))
        readInt(line, pos, size);

    std::lock_guard<std::mutex> hold(touchOptionsMutex);
    if (name == "opacity") {
        options.touchOpacity = std::isnan(x) ? 25 : int32_t(std::clamp(x, 25.0f, 200.0f));
        return;
    }
    for (int i = 0; i < TOUCH_PART_COUNT; ++i) {
        if (name == touchPartNames[i]) {
            TouchPartPlacement& part = options.touchParts[i];
            part.placed = x >= 0.0f && y >= 0.0f;
            part.x = clampUnit(x);
            part.y = clampUnit(y);
            part.size = clampInt(size, 50, 200);
            return;
        }
    }
}

void parseOptionsText(const char* text, size_t size) {
    for (std::string_view line : splitLines(std::string_view(text, size))) {
        if (line.empty() || line.front() == '\r' || line.front() == '#')
            continue;
        if (startsWith(line, "controls."))
            parseControlsLine(std::string(line));
        else if (startsWith(line, "touch."))
            parseTouchLine(std::string(line));
        else
            parseKeyLine(line);
    }
    clampOptions();
}

void loadOptionsFile() {
    resetOptionsToDefaults();
    std::string path = getOptionsFilePath();
    // A save cut off by a kill leaves its temporary beside the file, which stayed whole.
    for (const std::string& name : removeLeftoverTemporaries(path))
        std::printf("[CFG] Removed %s, left by a save that was cut off\n", escapeControlCharacters(name).c_str());
    {
        std::lock_guard<std::mutex> hold(saveLock);
        keptOptionsFile.clear();
    }
    // A file that is there but cannot be read is the player's: it is kept, never overwritten.
    auto keep = [&path](const std::string& why) {
        std::printf("[CFG] ERROR: cannot read %s (%s): kept as it is, using defaults\n", escapeControlCharacters(path).c_str(),
                    escapeControlCharacters(why).c_str());
        std::lock_guard<std::mutex> hold(saveLock);
        keptOptionsFile = path;
    };
    FILE* f = nullptr;
    switch (openRegularFile(path.c_str(), &f)) {
    case FileOpenResult::Absent: std::printf("[CFG] No config file found, using defaults\n"); return;
    case FileOpenResult::NotRegular: keep(std::string(describeFileKind(path.c_str())) + ", not a regular file"); return;
    case FileOpenResult::Unreadable: keep(std::strerror(errno)); return;
    case FileOpenResult::Opened: break;
    }
    // Read as far as one byte past the limit, in pieces: a small file costs no megabyte of zeros.
    std::string text;
    char piece[16384];
    while (text.size() <= maxOptionsFileSize) {
        size_t count = std::fread(piece, 1, std::min(sizeof piece, maxOptionsFileSize + 1 - text.size()), f);
        text.append(piece, count);
        if (count == 0)
            break;
    }
    size_t got = text.size();
    bool failed = std::ferror(f) != 0;
    int error = errno;
    std::fclose(f);
    if (failed) {
        keep(std::strerror(error));
        return;
    }
    if (text.find('\0') != std::string::npos) {
        keep("not a text file");
        return;
    }
    if (got > maxOptionsFileSize) {
        // Only whole lines of the first megabyte count.
        size_t lastLineEnd = text.rfind('\n', maxOptionsFileSize - 1);
        text.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
        std::printf("[CFG] WARNING: %s is larger than %zu bytes; the rest is not read\n", escapeControlCharacters(path).c_str(),
                    maxOptionsFileSize);
    }
    parseOptionsText(text.data(), text.size());
    std::printf("[CFG] Settings loaded\n");
}

std::string formatOptionsFile() {
    std::string out;
    out.reserve(4096);
    auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    auto keys = [&line](std::initializer_list<const char*> names) {
        for (const char* name : names)
            line(keyLine(name));
    };

    line("# Orvane: Newlume - options (written by the launcher and the game)");
    line("");
    line("# Screen");
    keys({"graphics.fullscreen", "graphics.frameLimit", "graphics.vsync", "graphics.aspect", "graphics.resolution",
          "graphics.integerScale", "graphics.integerResolution", "graphics.enhancedText", "graphics.customBackgrounds"});
    line("");
    line("# Screen effects");
    keys({"postprocessing.bloom", "postprocessing.filmGrain", "postprocessing.scanlines", "postprocessing.scanlineLevel",
          "postprocessing.ssao", "postprocessing.antialiasing"});
    line("");
    line("# Audio (0-100), narrator (a folder of Voices, empty = English), Orvane's");
    line("# soundfont (a .sf2 of SoundFonts, empty = the one that comes with it) and language");
    keys({"audio.musicVolume", "audio.soundVolume", "audio.voices", "audio.soundFont", "gamedata.language"});
    line("");
    line("# Cheats (F1): enabled turns them on");
    keys({"cheats.enabled", "cheats.infiniteLife"});
    line("");
    line("# Controls (modernStick: the left stick walks where it points, seen from the camera;");
    line("# vibration: the controller vibrates when hit, dying or shooting)");
    keys({"controller.modernStick", "controller.vibration"});
    std::vector<std::vector<InputBinding>> bindings = getActionBindings();
    for (int i = 0; i < GAME_ACTION_COUNT; ++i)
        line(std::string("controls.") + controlActionNames[i] + " = " + formatBindingList(bindings[i]));
    line("");
    line("# On-screen controls of touch screens: centre x y (0-1 of the screen; -1 -1 = default place)");
    line("# and size (percent); opacity in percent");
    TouchPartPlacement touchParts[TOUCH_PART_COUNT];
    int32_t touchOpacity = 100;
    {
        std::lock_guard<std::mutex> hold(touchOptionsMutex);
        std::copy(options.touchParts, options.touchParts + TOUCH_PART_COUNT, touchParts);
        touchOpacity = options.touchOpacity;
    }
    for (int i = 0; i < TOUCH_PART_COUNT; ++i) {
        const TouchPartPlacement& part = touchParts[i];
        char text[160];
        std::snprintf(text, sizeof text, "touch.%s = %.4f %.4f %d", touchPartNames[i], part.placed ? double(part.x) : -1.0,
                      part.placed ? double(part.y) : -1.0, int(part.size));
        line(text);
    }
    line("touch.opacity = " + std::to_string(touchOpacity));
    line("");
    line("# Developer settings (by hand)");
    keys({"graphics.renderer", "debug.graphicsValidation", "debug.logLifeScripts", "debug.logDrawOrder", "debug.dumpLifeScripts",
          "debug.generateNativeLifeScripts", "debug.enableNativeLifeScripts"});
    return out;
}

// The file is written beside the old one and renamed over it only when every byte is on disk, so
// a crash, a full disk or the launcher saving at the same time never leaves a cut options file.
bool saveOptionsFile() {
    std::lock_guard<std::mutex> hold(saveLock);
    const std::string path = getOptionsFilePath();
    const std::string text = formatOptionsFile();
    auto fail = [](const std::string& why) {
        std::printf("[CFG] Failed to save config file\n");
        std::printf("[CFG] ERROR: %s\n", escapeControlCharacters(why).c_str());
        return false;
    };

    // The unreadable file that the load kept moves aside to a dated copy before it is replaced.
    if (keptOptionsFile == path && isTaken(path)) {
        std::string copy = datedBadCopyName(path);
        std::error_code ec;
        std::filesystem::rename(path, copy, ec);
        if (ec)
            return fail("cannot move the unreadable " + path + " aside to " + copy + ": " + ec.message());
        std::printf("[CFG] The unreadable %s is kept as %s\n", escapeControlCharacters(path).c_str(),
                    escapeControlCharacters(copy).c_str());
    }
    keptOptionsFile.clear();

    std::string error;
    const WriteOutcome written = replaceFileContents(path, text, &error);
    if (written == WriteOutcome::NotWritten)
        return fail(error);
    std::printf("[CFG] Settings saved\n");
    if (written == WriteOutcome::NotSynced)
        std::printf("[CFG] ERROR: %s %s (%s)\n", escapeControlCharacters(path).c_str(),
                    describeUnsyncedOrFailedWrite(written), escapeControlCharacters(error).c_str());
    return true;
}
