#include "data/data.h"
#include "data/launcherSetting.h"
#include "platform/platform.h"

#include "data/dataFolders.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

std::string findLauncherSetting(const std::string& text, const std::string& key) {
    // The later of two lines of a key wins, as in the launcher's own reading of the file.
    std::string found, lineKey, value;
    for (std::string_view line : splitLines(text))
        if (parseSettingsLine(line, lineKey, value) && lineKey == key)
            found = value;
    return found;
}

std::string readLauncherText(const fs::path& path) {
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec || !checkRegularFile(path.string().c_str(), "MAIN"))
        return {};
    size = std::min<uintmax_t>(size, maxLauncherFileBytes); // a larger file is read up to the limit
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text(size_t(size), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount() > 0 ? in.gcount() : 0));
    return text;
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
