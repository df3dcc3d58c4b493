// The "key = value" lines of the launcher's settings and the reading of a whole settings file: one
// reading and its matching writing, shared by the launcher and the game program, so a value one of
// them stores reads the same in the other.
#include "data/data.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstring>

namespace {

// What a settings line loses at either end of its key and of its value.
constexpr std::string_view settingsTrim = " \t\r\n";

} // namespace

std::string trimSettingsText(std::string_view text) { return std::string(trimText(text, settingsTrim)); }

bool parseSettingsLine(std::string_view line, std::string& key, std::string& value) {
    const std::string_view text = trimText(line, settingsTrim);
    if (text.empty() || text[0] == '#')
        return false;
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = trimSettingsText(text.substr(0, equals));
    value = trimSettingsText(text.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return true;
}

bool formatSettingsLine(std::string_view key, const std::string& value, bool quoted, std::string& line) {
    // A line feed ends the line wherever it stands: no form of the line keeps it.
    if (value.find('\n') != std::string::npos)
        return false;
    // Unquoted, a value keeps its form unless the reading trims its ends or takes off its quotes.
    const bool plainReadsBack = trimText(value, settingsTrim).size() == value.size() &&
                                !(value.size() >= 2 && value.front() == '"' && value.back() == '"');
    line = std::string(key) + " = ";
    line += quoted || !plainReadsBack ? '"' + value + '"' : value;
    return true;
}

SettingsFileState readSettingsFile(const std::filesystem::path& path, size_t limit, std::string& text, std::string& why) {
    text.clear();
    std::FILE* file = nullptr;
    switch (openRegularFile(path.c_str(), &file)) {
    case FileOpenResult::Absent: return SettingsFileState::Missing;
    case FileOpenResult::NotRegular: why = std::string(describeFileKind(path.c_str())) + ", not a regular file"; return SettingsFileState::Unreadable;
    case FileOpenResult::Unreadable: why = std::strerror(errno); return SettingsFileState::Unreadable;
    case FileOpenResult::Opened: break;
    }
    char chunk[16384];
    size_t got = 0;
    while (text.size() <= limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed)
        why = std::strerror(error);
    else if (text.size() > limit)
        why = "larger than " + std::to_string(limit) + " bytes";
    else
        return SettingsFileState::Read;
    text.clear();
    return SettingsFileState::Unreadable;
}
