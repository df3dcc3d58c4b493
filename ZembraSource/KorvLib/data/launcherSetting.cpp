#include "data/data.h"
#include "data/launcherSetting.h"
#include "platform/platform.h"

#include "data/dataFolders.h"

#include <mutex>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Why launcher.cfg was not read, for the log: it is read before the log is open.
std::mutex launcherFileMessageLock;
std::string launcherFileMessage;

} // namespace

std::string findLauncherSetting(const std::string& text, const std::string& key) {
    // The later of two lines of a key wins, as in the launcher's own reading of the file.
    std::string found, lineKey, value;
    for (std::string_view line : splitLines(text))
        if (parseSettingsLine(line, lineKey, value) && lineKey == key)
            found = value;
    return found;
}

std::string readLauncherText(const fs::path& path) {
    std::string text, why;
    if (readSettingsFile(path, maxLauncherFileBytes, text, why) == SettingsFileState::Unreadable) {
        std::lock_guard<std::mutex> hold(launcherFileMessageLock);
        if (launcherFileMessage.empty())
            launcherFileMessage = "[MAIN] WARNING: " + path.string() + " cannot be read (" + why +
                                  "): the launcher's settings are not used\n";
    }
    return text;
}

std::string takeLauncherFileMessage() {
    std::lock_guard<std::mutex> hold(launcherFileMessageLock);
    return std::exchange(launcherFileMessage, std::string());
}

std::string readLauncherSetting(const std::string& key) {
    // The launcher writes its settings beside UserData; a file beside the program still counts
    // when there is none there (a copy set up by hand).
    const fs::path inUserRoot = getUserDataFolder().parent_path() / "launcher.cfg";
    std::error_code ec;
    const fs::path path = fs::exists(inUserRoot, ec) ? inUserRoot : getExeFolder() / "launcher.cfg";
    return findLauncherSetting(readLauncherText(path), key);
}

std::string readUiLanguageSetting() { return readLauncherSetting("ui.language"); }
