// The one line splitter of text files, and the shared text helpers.
#include "data/data.h"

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
