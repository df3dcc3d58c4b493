// The message table: "@<number>:<text>" lines cut out of the language file's text entry.
#include "data/data.h"
#include "support/dataFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

// Builds the global table from the bytes, without a measure for the widths, and copies the filled
// entries out as number and text pairs for comparison. The return value of buildTextTable is the
// count of filled entries, which lie at the front of TabTextes.
Entries buildFrom(const std::string& bytes) {
    int filled = buildTextTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Entries entries;
    for (int i = 0; i < filled; ++i)
        entries.emplace_back(TabTextes[i].number, TabTextes[i].text);
    // Both fields are checked because -1 alone does not mark a free entry: "@65535:minus" fills
    // one with number -1 and a text.
    for (int i = filled; i < textEntryCount; ++i) // the rest stays free
        EXPECT_TRUE(TabTextes[i].number == -1 && !TabTextes[i].text) << i;
    return entries;
}

} // namespace

TEST(MessageTable, TextFilesGiveTheExpectedEntries) {
    struct Case {
        const char* name;
        std::string bytes;
        Entries expected;
    };
    // The number is cut to a signed 16-bit value: 65536 gives 0, 65535 gives -1 and 32768 gives
    // -32768. One byte after the digits is consumed whatever it is, so in "@1@2:z" the second @ is
    // lost and no entry starts. The zero byte case passes its length of 12, as the string would
    // otherwise stop at that byte.
    const Case cases[] = {
        {"CRLF lines", "@5:Hello\r\n@7:The key\r\n", {{5, "Hello"}, {7, "The key"}}},
        {"LF lines and comments", "Texts of the first game\n@1:One\n; two is gone\n@2:Two\n", {{1, "One"}, {2, "Two"}}},
        {"blank instead of colon", "@5 Hello\r\n@6:Six\r\n", {{6, "Six"}}},
        {"no number", "@:Nothing\n", {{0, "Nothing"}}},
        {"tab ends the text", "@3:ab\tcd\n@4:x\n", {{3, "ab"}, {4, "x"}}},
        {"0x1A inside a text ends it and the file",
         std::string("@1:ab\x1A"
                     "@2:cd\n"),
         {{1, "ab"}}},
        {"0x1A between lines", std::string("@1:a\r\n\x1A\r\n@2:b\r\n"), {{1, "a"}}},
        {"0x1A after the digits", std::string("@1\x1A@2:b\n"), {}},
        {"last text without a line end", "@1:a\n@4:end", {{1, "a"}, {4, "end"}}},
        {"file ending in @12", "@1:a\n@12", {{1, "a"}}},
        {"file ending in @", "@1:a\n@", {{1, "a"}}},
        {"file ending after the colon", "@1:a\n@2:", {{1, "a"}, {2, ""}}},
        {"empty text", "@9:\r\n", {{9, ""}}},
        {"numbers repeat", "@1:first\n@1:second\n", {{1, "first"}, {1, "second"}}},
        {"16-bit numbers", "@65536:wrap\n@65535:minus\n@32768:low\n", {{0, "wrap"}, {-1, "minus"}, {-32768, "low"}}},
        {"a byte after the digits is skipped", "@12x@3:y\n", {{3, "y"}}},
        {"the skipped byte may be an @", "@1@2:z\n", {}},
        {"8-bit characters are text", "@8:caf\xe9 cr\xe8me\n", {{8, "caf\xe9 cr\xe8me"}}},
        {"zero byte ends the text", std::string("@1:a\0b\n@2:c\n", 12), {{1, "a"}, {2, "c"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildFrom(c.bytes), c.expected) << c.name;
}

TEST(MessageTable, AThousandEntriesAtMost) {
    std::string bytes;
    // Numbers 0 to 1199 are offered, and 0 to 999 fill the table. The remaining 200 are dropped
    // without moving earlier ones out.
    for (int i = 0; i < 1200; ++i)
        bytes += "@" + std::to_string(i) + ":t" + std::to_string(i) + "\r\n";
    Entries entries = buildFrom(bytes);
    ASSERT_EQ(entries.size(), size_t(textEntryCount));
    EXPECT_EQ(entries.back(), (std::pair<int, std::string>{999, "t999"}));
    EXPECT_EQ(findTextEntry(1000), nullptr);
}

TEST(MessageTable, FindsTheFirstEntryOfANumber) {
    buildFrom("@3:three\n@1:first\n@1:second\n");
    ASSERT_NE(findTextEntry(1), nullptr);
    EXPECT_STREQ(findTextEntry(1)->text, "first");
    EXPECT_EQ(findTextEntry(1)->width, 0); // no font yet
    EXPECT_STREQ(findTextEntry(3)->text, "three");
    EXPECT_EQ(findTextEntry(2), nullptr);
    EXPECT_EQ(findTextEntry(-1), nullptr); // free entries are never found
}

TEST(MessageTable, WidthsComeFromTheCallersMeasure) {
    const std::string bytes = "@1:abc\n@2:\n@3:a b\n";
    // Called directly, since buildFrom passes no measure. At 7 per character "abc" gives 21, the
    // empty text 0, and "a b" 21 because the blank counts.
    buildTextTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                   [](const char* text) { return int32_t(7 * std::strlen(text)); });
    EXPECT_EQ(findTextEntry(1)->width, 21);
    EXPECT_EQ(findTextEntry(2)->width, 0);
    EXPECT_EQ(findTextEntry(3)->width, 21);
}

TEST(MessageTable, TheTextsLieInTheTableOwnCopy) {
    std::string bytes = "@1:kept\n";
    buildFrom(bytes);
    // Overwrites the source in place, at the same length. A table that pointed into the caller's
    // bytes would now read "xxxx".
    bytes.assign(bytes.size(), 'x');
    EXPECT_STREQ(findTextEntry(1)->text, "kept");
    EXPECT_GE(findTextEntry(1)->text, textData);
}

TEST(MessageTableDeathTest, NoLanguageFileEndsTheProgram) {
    DataFolder empty;
    // Tests share this global, so a name left in it could change which archive is looked for.
    gameLanguage.clear();
    EXPECT_EXIT(loadTextTable(nullptr), testing::ExitedWithCode(1), "");
    EXPECT_TRUE(gameLanguage.empty());
}
