// The one line splitter of text files, and the shared text helpers.
#include "data/data.h"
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
        {"a\nb", true},
        {"a\r", true},
        {"\vb", true},
        {"a\fb", true},
        {std::string("a\0b", 3), true},
        {"a\x1c", true},
        {"a\x1d", true},
        {"a\x1e", true},
        {"a\xc2\x85" "b", true},
        {"a\xe2\x80\xa8", true},
        {"\xe2\x80\xa9" "b", true},
    };
    std::string arguments;
    for (const auto& [text, breaks] : cases) {
        EXPECT_EQ(holdsLineBreak(text), breaks) << escapeControlCharacters(text);
        std::string hex;
        for (unsigned char c : text)
            hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        arguments += " x" + hex;
    }
    // python: more than one line once the text stands between two letters, or a NUL inside.
    ScratchFolder scratch;
    scratch.write("lines.py", std::string("import sys\nfor a in sys.argv[1:]:\n"
                                          "    t = 'a' + bytes.fromhex(a[1:]).decode('utf-8') + 'b'\n"
                                          "    print(int(len(t.splitlines()) > 1 or '\\0' in t), end='')\n"));
    const std::string answers = commandOutput("python3 " + scratch.file("lines.py") + arguments);
    std::string expected;
    for (const auto& c : cases)
        expected += c.second ? '1' : '0';
    EXPECT_EQ(answers, expected);
}

TEST(TextLines, ControlCharactersAreEscapedForALogLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/games/Orvane \xc3\xa9t\xc3\xa9 \\ \"x\"", "/games/Orvane \xc3\xa9t\xc3\xa9 \\ \"x\""},
        {"q\rdebugMode = 1\r#", "q\\rdebugMode = 1\\r#"},
        {"a\nb\tc", "a\\nb\\tc"},
        {std::string("\0\x01\x1b[2K\x1f\x7f", 8), "\\x00\\x01\\x1b[2K\\x1f\\x7f"},
        {"\xc2\x80\xc2\x85\xc2\x9f\xc2\xa0", "\\u0080\\u0085\\u009f\xc2\xa0"},
        {"\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xa6", "\\u2028\\u2029\xe2\x80\xa6"},
        {"cut \xc2", "cut \xc2"},
        {"cut \xe2\x80", "cut \xe2\x80"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(escapeControlCharacters(text), shown);
    // Every byte and every two-byte character: nothing that breaks a line or controls a terminal is left.
    for (int first = 0; first < 256; ++first)
        for (int second = 0; second < 256; ++second) {
            const std::string escaped = escapeControlCharacters(std::string{char(first), char(second)});
            ASSERT_FALSE(holdsLineBreak(escaped)) << first << " " << second;
            for (unsigned char c : escaped)
                ASSERT_TRUE(c >= 0x20 && c != 0x7F) << first << " " << second;
            ASSERT_EQ(escaped.find("\xc2\x9b"), std::string::npos); // the C1 control sequence introducer
        }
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
