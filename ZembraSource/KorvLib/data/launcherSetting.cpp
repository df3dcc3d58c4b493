#include "data/launcherSetting.h"

#include "data/dataFolders.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

std::string findLauncherSetting(const std::string& text, const std::string& key) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t lineStart = start;
        start = end + 1;
        size_t equals = text.find('=', lineStart);
        if (equals == std::string::npos || equals >= end)
            continue;
        size_t nameStart = lineStart, nameEnd = equals;
        while (nameStart < nameEnd && (text[nameStart] == ' ' || text[nameStart] == '\t'))
            ++nameStart;
        while (nameEnd > nameStart && (text[nameEnd - 1] == ' ' || text[nameEnd - 1] == '\t'))
            --nameEnd;
        if (text.compare(nameStart, nameEnd - nameStart, key) != 0)
            continue;
        size_t valueStart = equals + 1, valueEnd = end;
        while (valueStart < valueEnd &&
               (text[valueStart] == ' ' || text[valueStart] == '\t' || text[valueStart] == '"'))
            ++valueStart;
        while (valueEnd > valueStart && (text[valueEnd - 1] == ' ' || text[valueEnd - 1] == '\t' ||
                                         text[valueEnd - 1] == '"' || text[valueEnd - 1] == '\r'))
            --valueEnd;
        return text.substr(valueStart, valueEnd - valueStart);
    }
    return {};
}

std::string readLauncherSetting(const std::string& key) {
    fs::path path = getExeFolder() / "launcher.cfg";
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return {};
    size = std::min<uintmax_t>(size, maxLauncherFileBytes); // a larger file is read up to the limit
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text(size_t(size), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount() > 0 ? in.gcount() : 0));
    return findLauncherSetting(text, key);
}

std::string readUiLanguageSetting() {
    return readLauncherSetting("ui.language");
}
