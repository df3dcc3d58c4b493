#include "data/data.h"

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

// The length of the UTF-8 line break or C1 control at `at` (next line, line and paragraph
// separators; U+0080 to U+009F), or 0.
size_t wideControlAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F)
        return 2;
    if (byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9))
        return 3;
    return 0;
}

} // namespace

bool holdsLineBreak(std::string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (std::string_view("\n\r\v\f\x1c\x1d\x1e", 7).find(text[at]) != std::string_view::npos || text[at] == '\0')
            return true;
        // Of the C1 controls only the next line (U+0085) breaks a line.
        const size_t wide = wideControlAt(text, at);
        if (wide == 3 || (wide == 2 && static_cast<unsigned char>(text[at + 1]) == 0x85))
            return true;
    }
    return false;
}

std::string escapeControlCharacters(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (const size_t wide = wideControlAt(text, at)) {
            const unsigned code =
                wide == 2 ? static_cast<unsigned char>(text[at + 1]) : 0x2000u + static_cast<unsigned char>(text[at + 2]) - 0x80u;
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(code >> shift) & 0xF];
            at += wide - 1;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += char(c);
        }
    }
    return out;
}
