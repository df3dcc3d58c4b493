/*
 * Changes letter case, compares and trims text byte by byte with ASCII rules, so bytes above 0x7F
 * pass through unchanged. Comparisons upper-case both sides through one helper, and the trims
 * return views into the caller's text, which must outlive them.
 */
#include "data/data.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

} // namespace

std::string toLowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string toUpperAscii(std::string text) {
    for (char& c : text)
        c = upper(c);
    return text;
}

// The size check makes the prefix match cover both texts whole.
bool equalsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWithNoCase(a, b); }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upper(text[i]) != upper(prefix[i]))
            return false;
    return true;
}

std::string_view trimStart(std::string_view text, std::string_view characters) {
    const size_t first = text.find_first_not_of(characters);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trimEnd(std::string_view text, std::string_view characters) {
    const size_t last = text.find_last_not_of(characters);
    // last is an index, so + 1 makes it a length: for "ab  " it is 1 and two characters stay.
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trimText(std::string_view text, std::string_view characters) {
    return trimEnd(trimStart(text, characters), characters);
}
