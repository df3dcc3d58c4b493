// Text from outside (paths, names, what a file holds) as one log line or one row on screen shows it,
// and counts with the words that follow them.
#include "platform/platform.h"

namespace {

// Characters above ASCII a log line shows as escapes: the C1 controls (a terminal takes U+009B as
// the start of a control sequence), the line and paragraph separators, and the bidirectional
// embeddings, overrides and isolates, which would show the rest of the line reordered.
bool isHiddenControl(unsigned code) {
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

size_t utf8CharacterAt(std::string_view text, size_t at, unsigned* code) {
    const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the range of the second byte, narrower after some leads
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        *code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        *code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        *code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
        *code = (*code << 6) | (next & 0x3F);
    }
    return length;
}

namespace {

// The escapes of both forms; the log's doubles the backslash too.
std::string escapeText(std::string_view text, bool doubleBackslash) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        unsigned code = 0;
        const size_t length = utf8CharacterAt(text, at, &code);
        if (length == 0 || c < 0x20 || c == 0x7F) {
            // Controls, and bytes outside UTF-8, which a Latin-1 reader would take for C1 controls.
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else
                out += {'\\', 'x', hex[c >> 4], hex[c & 0xF]};
            ++at;
            continue;
        }
        if (c == '\\' && doubleBackslash) {
            out += "\\\\"; // so that a name holding a backslash and an "n" cannot pass for an escape
        } else if (isHiddenControl(code)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(code >> shift) & 0xF];
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

} // namespace

std::string escapeControlCharacters(std::string_view text) { return escapeText(text, true); }

std::string textForOneRow(std::string_view text) { return escapeText(text, false); }

std::string countedWords(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
