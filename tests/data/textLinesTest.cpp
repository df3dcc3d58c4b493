// The one line splitter of text files, and the shared text helpers.
#include "data/data.h"
#include "platform/platform.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextLines, LinesEndAtLineFeedsWithOrWithoutACarriageReturn) {
    const std::string longLine(100000, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"mixed ends", "a\r\nb\nc\r\n", {"a", "b", "c"}},
        {"no last line end", "a\nlast", {"a", "last"}},
        {"carriage return on the last line", "a\nlast\r", {"a", "last"}},
        {"empty lines stay", "\n\r\nx\n\n", {"", "", "x", ""}},
        {"only one carriage return goes", "a\r\r\n", {"a\r"}},
        {"a lone carriage return is no line end", "a\rb\n", {"a\rb"}},
        {"overlong line whole", "start\n" + longLine + "\r\nend", {"start", longLine, "end"}},
        {"zero bytes are characters", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> lines = splitLines(c.text);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines) << c.what;
    }
}

// What may not be stored on a settings line: whatever ends a line for python's reading of text
// (the oracle), and NUL, which ends a text for C; a tab and other controls do not.
TEST(TextLines, LineBreaksForAnyReader) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", false},
        {"/games/Orvane", false},
        {"a\tb", false},
        {"a\x01\x1b\x1f\x7f b", false},
        {"\xc3\xa9t\xc3\xa9", false},
        {"a\xc2\x80\xc2\x9f", false},
        {"a\xe2\x80\xa7\xe2\x80\xaa", false},
        {"\xc4\x85\xc5\x85", false}, // letters whose second byte is 0x85
        {"a\x84\x86\x9b", false},
        {"a\x85 b", true},      // a Latin-1 reader's next line
        {"\xe0\x82\x85", true}, // an overlong next line: no UTF-8, so read as Latin-1
        {"caf\xe9\x85", true},
        {"a\nb", true},
        {"a\r", true},
        {"\vb", true},
        {"a\fb", true},
        {std::string("a\0b", 3), true},
        {"a\x1c", true},
        {"a\x1d", true},
        {"a\x1e", true},
        {"a\xc2\x85"
         "b",
         true},
        {"a\xe2\x80\xa8", true},
        {"\xe2\x80\xa9"
         "b",
         true},
    };
    std::string arguments;
    for (const auto& [text, breaks] : cases) {
        EXPECT_EQ(holdsLineBreak(text), breaks) << escapeControlCharacters(text);
        std::string hex;
        for (unsigned char c : text)
            hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        arguments += " x" + hex;
    }
    // python: more than one line once the text stands between two letters, or a NUL inside; a text
    // that is not UTF-8 read as Latin-1, as an older reader would.
    ScratchFolder scratch;
    scratch.write("lines.py", std::string("import sys\nfor a in sys.argv[1:]:\n"
                                          "    b = bytes.fromhex(a[1:])\n"
                                          "    try:\n"
                                          "        t = b.decode('utf-8')\n"
                                          "    except UnicodeDecodeError:\n"
                                          "        t = b.decode('latin-1')\n"
                                          "    t = 'a' + t + 'b'\n"
                                          "    print(int(len(t.splitlines()) > 1 or '\\0' in t), end='')\n"));
    const std::string answers = commandOutput("python3 " + shellQuoted(scratch.file("lines.py")) + arguments);
    std::string expected;
    for (const auto& c : cases)
        expected += c.second ? '1' : '0';
    EXPECT_EQ(answers, expected);
}

TEST(TextLines, ControlCharactersAreEscapedForALogLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/games/Orvane \xc3\xa9t\xc3\xa9 \"x\" \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae",
         "/games/Orvane \xc3\xa9t\xc3\xa9 \"x\" \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae"},
        {"q\rdebugMode = 1\r#", "q\\rdebugMode = 1\\r#"},
        {"a\nb\tc", "a\\nb\\tc"},
        {"a\\nb \\", "a\\\\nb \\\\"}, // a name holding a backslash and an "n" is no line break
        {std::string("\0\x01\x1b[2K\x1f\x7f", 8), "\\x00\\x01\\x1b[2K\\x1f\\x7f"},
        {"\xc2\x80\xc2\x85\xc2\x9f\xc2\xa0", "\\u0080\\u0085\\u009f\xc2\xa0"},
        {"\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xa6", "\\u2028\\u2029\xe2\x80\xa6"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae"
         "abc",
         "\\u202a\\u202b\\u202c\\u202d\\u202eabc"},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9\xe2\x80\xaf", "\\u2066\\u2067\\u2068\\u2069\xe2\x80\xaf"},
        {"\x85 \x9b[2K caf\xe9", "\\x85 \\x9b[2K caf\\xe9"}, // bytes outside UTF-8: C1 controls for Latin-1
        {"\xc4\x85", "\xc4\x85"},
        {"\xe0\x82\x85 \xed\xa0\x80", "\\xe0\\x82\\x85 \\xed\\xa0\\x80"}, // overlong, surrogate
        {"cut \xc2", "cut \\xc2"},
        {"cut \xe2\x80", "cut \\xe2\\x80"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(escapeControlCharacters(text), shown);
}

// Every text of one and two bytes, every code point below U+10000 and some above, as UTF-8, and
// their bytes outside UTF-8 (surrogates): escaped as python predicts it, from its own decoder and
// its character tables (controls, separators, bidirectional controls). So nothing that breaks a
// line, moves the cursor or reorders the line is left, letters stay, and every escape reads back.
TEST(TextLines, EveryCharacterIsEscapedAsPythonPredicts) {
    ScratchFolder scratch;
    scratch.write("cases.py", std::string(R"py(import sys, unicodedata
texts = [bytes([a]) for a in range(256)] + [bytes([a, b]) for a in range(256) for b in range(256)]
texts += [chr(c).encode('utf-8', 'surrogatepass') for c in range(0x80, 0x10000)]
texts += [chr(c).encode('utf-8') for c in (0x10000, 0x1F3AE, 0xE0001, 0x10FFFF)]
texts += [b'\xf4\x90\x80\x80', b'\xf0\x8f\xbf\xbf', b'\xc0\x8a', b'\xe0\x80\x8a', b'a\\nb']
if sys.argv[1] == 'texts':
    sys.stdout.write(''.join(t.hex() + '\n' for t in texts))
    sys.exit()
bidi = {'LRE', 'RLE', 'PDF', 'LRO', 'RLO', 'LRI', 'RLI', 'FSI', 'PDI'}
def shown(b):
    out, i = '', 0
    while i < len(b):
        ch = None
        for n in (1, 2, 3, 4):
            try:
                ch = b[i:i + n].decode('utf-8')
                break
            except UnicodeDecodeError:
                pass
        if ch is None:
            out += '\\x%02x' % b[i]
            i += 1
            continue
        i += len(ch.encode('utf-8'))
        if ch in '\n\r\t':
            out += {'\n': '\\n', '\r': '\\r', '\t': '\\t'}[ch]
        elif ch == '\\':
            out += '\\\\'
        elif unicodedata.category(ch) in ('Cc', 'Zl', 'Zp') or unicodedata.bidirectional(ch) in bidi:
            out += ('\\x%02x' if ord(ch) < 0x80 else '\\u%04x') % ord(ch)
        else:
            out += ch
    return out
bad = 0
lines = open(sys.argv[2], 'rb').read().split(b'\n')
if len(lines) != len(texts) + 1:
    print('lines', len(lines))
for text, line in zip(texts, lines):
    if line.decode('utf-8', 'surrogateescape') != shown(text):
        if bad < 10:
            print(text.hex(), line, ascii(shown(text)))
        bad += 1
print('checked', len(texts))
)py"));
    const std::string texts = commandOutput("python3 " + shellQuoted(scratch.file("cases.py")) + " texts");
    std::string escaped;
    for (const std::string_view hexText : splitLines(texts)) {
        std::string text;
        for (size_t at = 0; at + 1 < hexText.size(); at += 2)
            text += char(std::stoi(std::string(hexText.substr(at, 2)), nullptr, 16));
        const std::string shown = escapeControlCharacters(text);
        ASSERT_FALSE(holdsLineBreak(shown)) << hexText;
        escaped += shown + '\n';
    }
    ASSERT_GT(escaped.size(), 200000u);
    scratch.write("escaped.txt", escaped);
    const std::string answer =
        commandOutput("python3 " + shellQuoted(scratch.file("cases.py")) + " check " + shellQuoted(scratch.file("escaped.txt")));
    EXPECT_EQ(answer, "checked " + std::to_string(256 + 65536 + 0x10000 - 0x80 + 4 + 5) + "\n");
}

TEST(TextHelpers, CaseIsAsciiOnly) {
    EXPECT_EQ(toLowerAscii("Orvane.SF2 \xC3\x89"), "orvane.sf2 \xC3\x89");
    EXPECT_EQ(toUpperAscii("cd/orvane/x_1.pak"), "CD/ORVANE/X_1.PAK");
    struct Case {
        const char *a, *b;
        bool equal, aStartsWithB;
    };
    const Case cases[] = {
        {"LISTHYB.PAK", "listhyb.pak", true, true}, {"cd/ORVANE/FILE", "CD/orvane/", false, true},
        {"ANIM2D", "ANIM2D/", false, false},        {"", "", true, true},
        {"\xC3\xA9", "\xC3\x89", false, false},     {"a[", "A{", false, false}, // '[' and '{' are not a letter pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(startsWithNoCase(c.a, c.b), c.aStartsWithB) << c.a << " / " << c.b;
    }
}

TEST(TextHelpers, TrimmingTakesTheCharactersAsked) {
    EXPECT_EQ(trimText(" \t key \t"), "key");
    EXPECT_EQ(trimText("\r\n value\v\f ", kSpaces), "value");
    EXPECT_EQ(trimText("\r value \r"), "\r value \r") << "blanks and tabs only, by default";
    EXPECT_EQ(trimText(" \t "), "");
    EXPECT_EQ(trimStart("\" quoted\" ", "\" "), "quoted\" ");
    EXPECT_EQ(trimEnd("\" quoted\"\r", "\"\r"), "\" quoted");
    EXPECT_TRUE(isBlank('\t'));
    EXPECT_FALSE(isBlank('\r'));
    EXPECT_TRUE(isSpace('\v'));
    EXPECT_FALSE(isSpace('\0'));
}

} // namespace
