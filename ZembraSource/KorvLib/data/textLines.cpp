#include "data/data.h"
#include "platform/platform.h"

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

namespace {

// Characters that break a line for some reader: the next-line control and the line and
// paragraph separators.
bool isWideLineBreak(unsigned code) { return code == 0x85 || code == 0x2028 || code == 0x2029; }

} // namespace

bool holdsLineBreak(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        unsigned code = 0;
        const size_t length = utf8CharacterAt(text, at, &code);
        if (length == 0) {
            // A byte outside UTF-8 is a character of its own for a Latin-1 reader: 0x85 is its
            // next line.
            if (static_cast<unsigned char>(text[at]) == 0x85)
                return true;
            ++at;
            continue;
        }
        if (code == 0 ||
            (code < 0x80 && std::string_view("\n\r\v\f\x1c\x1d\x1e", 7).find(char(code)) != std::string_view::npos) ||
            isWideLineBreak(code))
            return true;
        at += length;
    }
    return false;
}
