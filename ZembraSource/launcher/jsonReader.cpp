// The launcher's one JSON reader: the release answer's members. It walks the whole text once,
// without recursion (a deep nest costs a byte of memory a level), and decodes only the strings it
// is asked for.
#include "launcher/updater.h"

#include <vector>

namespace {

struct JsonWalk {
    std::string_view text;
    size_t at = 0;
    std::string why; // the first fault met, with where it was met

    bool fail(const char* what) {
        if (why.empty())
            why = (atEnd() ? std::string("at its end") : "at byte " + std::to_string(at)) + ": " + what;
        return false;
    }
    bool atEnd() const { return at >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[at]; }
    void skipBlanks() {
        while (!atEnd() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
};

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits after "\u" at walk.at (which stands on the "u"); -1 when they are not there.
int32_t readEscapedUnit(JsonWalk& walk) {
    if (walk.text.size() - walk.at < 5)
        return -1;
    int32_t unit = 0;
    for (size_t i = 1; i <= 4; ++i) {
        const int digit = hexDigit(walk.text[walk.at + i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    walk.at += 5;
    return unit;
}

// A string from its opening quote; decoded into *out unless out is null. A UTF-16 surrogate pair
// written as two escapes is one character; a surrogate without its other half is U+FFFD, as no
// character stands for it. Bytes outside escapes are kept as they are, control characters too
// (which JSON would have escaped): the caller judges the text, and the log tells what it holds.
bool readString(JsonWalk& walk, std::string* out) {
    ++walk.at; // the opening quote
    while (true) {
        if (walk.atEnd())
            return walk.fail("a string is not closed");
        const char c = walk.text[walk.at];
        if (c == '"') {
            ++walk.at;
            return true;
        }
        if (c != '\\') {
            if (out)
                *out += c;
            ++walk.at;
            continue;
        }
        ++walk.at;
        const char kind = walk.peek();
        const char* simple = "\"\\/bfnrt";
        const char* meant = "\"\\/\b\f\n\r\t";
        bool known = false;
        for (size_t i = 0; simple[i]; ++i)
            if (kind == simple[i]) {
                if (out)
                    *out += meant[i];
                known = true;
            }
        if (known) {
            ++walk.at;
            continue;
        }
        if (kind != 'u')
            return walk.fail("a string holds an unknown escape");
        int32_t unit = readEscapedUnit(walk);
        if (unit < 0)
            return walk.fail("a \\u escape lacks its four hex digits");
        uint32_t code = uint32_t(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate: one character with the low one that follows, if it does.
            JsonWalk next = walk;
            if (next.peek() == '\\' && (++next.at, next.peek() == 'u')) {
                const int32_t low = readEscapedUnit(next);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
                    walk.at = next.at;
                }
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (out)
            appendUtf8(*out, code);
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool readNumber(JsonWalk& walk) {
    if (walk.peek() == '-')
        ++walk.at;
    if (walk.peek() == '0') {
        ++walk.at;
    } else if (isDigit(walk.peek())) {
        while (isDigit(walk.peek()))
            ++walk.at;
    } else {
        return walk.fail("a number has no digits");
    }
    if (walk.peek() == '.') {
        ++walk.at;
        if (!isDigit(walk.peek()))
            return walk.fail("a number has no digits after its point");
        while (isDigit(walk.peek()))
            ++walk.at;
    }
    if (walk.peek() == 'e' || walk.peek() == 'E') {
        ++walk.at;
        if (walk.peek() == '+' || walk.peek() == '-')
            ++walk.at;
        if (!isDigit(walk.peek()))
            return walk.fail("a number has no digits in its exponent");
        while (isDigit(walk.peek()))
            ++walk.at;
    }
    return true;
}

bool readWord(JsonWalk& walk) {
    for (std::string_view word : {"true", "false", "null"})
        if (walk.text.substr(walk.at, word.size()) == word) {
            walk.at += word.size();
            return true;
        }
    return walk.fail("a value was expected");
}

} // namespace

JsonMember readJsonString(std::string_view json, std::string_view key, std::string& value, std::string* why) {
    value.clear();
    JsonWalk walk{json, 0, {}};
    JsonMember found = JsonMember::Missing;
    std::vector<char> open;  // the containers the walk is in: '{' or '['
    bool expectValue = true; // else a "," or the end of the container the walk is in
    bool first = false;      // just inside a container: it may end at once
    walk.skipBlanks();
    if (walk.peek() != '{') {
        walk.fail("a \"{\" was expected");
    } else {
        while (walk.why.empty()) {
            walk.skipBlanks();
            if (!expectValue) {
                if (open.empty()) {
                    if (!walk.atEnd())
                        walk.fail("more follows the object");
                    break;
                }
                const char closer = open.back() == '{' ? '}' : ']';
                if (walk.peek() == closer) {
                    ++walk.at;
                    open.pop_back();
                } else if (walk.peek() == ',') {
                    ++walk.at;
                    expectValue = true;
                    first = false;
                } else {
                    walk.fail(open.back() == '{' ? "a \",\" or \"}\" was expected" : "a \",\" or \"]\" was expected");
                }
                continue;
            }
            if (first && walk.peek() == (open.back() == '{' ? '}' : ']')) {
                ++walk.at;
                open.pop_back();
                expectValue = false;
                continue;
            }
            // The value's place: in an object, its member's name and ":" first.
            bool wanted = false;
            if (!open.empty() && open.back() == '{') {
                std::string name;
                if (walk.peek() != '"') {
                    walk.fail("a member's name was expected");
                    break;
                }
                if (!readString(walk, open.size() == 1 ? &name : nullptr)) // deeper names are never wanted
                    break;
                walk.skipBlanks();
                if (walk.peek() != ':') {
                    walk.fail("a \":\" was expected");
                    break;
                }
                ++walk.at;
                walk.skipBlanks();
                wanted = open.size() == 1 && name == key;
            }
            first = false;
            expectValue = false;
            const char c = walk.peek();
            if (c == '{' || c == '[') {
                ++walk.at;
                open.push_back(c);
                expectValue = first = true;
                if (wanted)
                    found = JsonMember::NotAString;
            } else if (c == '"') {
                // Of a name given twice the last counts, as the common readers take it.
                if (wanted)
                    value.clear();
                if (readString(walk, wanted ? &value : nullptr) && wanted)
                    found = JsonMember::Found;
            } else if ((c == '-' || isDigit(c)) ? readNumber(walk) : readWord(walk)) {
                if (wanted)
                    found = JsonMember::NotAString;
            }
        }
    }
    if (!walk.why.empty()) {
        value.clear();
        if (why)
            *why = walk.why;
        return JsonMember::NotJson;
    }
    if (found != JsonMember::Found)
        value.clear();
    return found;
}
