// The options texts: every row in five languages, valid UTF-8 with the English row's
// placeholders, and the interface language chosen by the launcher's setting.
#include "options/optionsPage.h"

#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isUtf8(const std::string& text) {
    // Unsigned bytes, as a signed char would make every byte from 0x80 up negative and spoil the
    // shifts and comparisons.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = s[i];
        // The lead byte's top bits give the length: 110 (6) two bytes, 1110 (14) three, 11110 (30)
        // four. A stray continuation byte such as 0x97 matches none and gets 0.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Tested before the inner loop, which would otherwise read past the end of a sequence cut
        // short.
        if (length == 0 || i + length > n)
            return false;
        // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for lengths 2 to 4. For
        // length 1 it would be 0x3f and lose a bit of ASCII, so the byte is taken whole.
        uint32_t code = length == 1 ? c : c & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            // Six more bits per byte: C3 97 starts as 3 and becomes (3 << 6) | 0x17 = 0xD7.
            code = (code << 6) | (s[i + k] & 0x3f);
        }
        // The smallest code that needs each length, indexed by length. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

// The printf conversions of a text in order ("%%" counts as one).
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '%' && i + 1 < text.size()) {
            // Two characters are kept, so flags or widths would hide the conversion letter.
            // Skipping the second one keeps "%%d" from also yielding "%d".
            found.push_back(text.substr(i, 2));
            ++i;
        }
    return found;
}

} // namespace

TEST(OptionsTexts, EveryRowHasFiveValidTextsWithTheEnglishPlaceholders) {
    ASSERT_EQ(optionsTextRows, 134);
    for (int row = 0; row < optionsTextRows; ++row) {
        const std::string english = optionsText(row, 0);
        EXPECT_FALSE(english.empty()) << row;
        for (int language = 0; language < optionsLanguageCount; ++language) {
            const char* text = optionsText(row, language);
            // An ASSERT, since building a std::string from null below is undefined.
            ASSERT_NE(text, nullptr) << row << " " << language;
            EXPECT_FALSE(std::string(text).empty()) << row << " " << language;
            EXPECT_TRUE(isUtf8(text)) << row << " " << language;
            // Order counts too: printf takes its arguments by position, so a translation that
            // swaps two conversions would read the wrong ones.
            EXPECT_EQ(placeholders(text), placeholders(english)) << row << " " << language << ": " << text;
        }
    }
    // The formats the windows fill in.
    EXPECT_EQ(placeholders(optionsText(61, 0)), std::vector<std::string>{"%s"});
    EXPECT_EQ(placeholders(optionsText(124, 0)), (std::vector<std::string>{"%d", "%%"}));
}

TEST(OptionsTexts, KnownRowsAndLanguagesOutsideTheTableReadAsEnglish) {
    EXPECT_STREQ(optionsText(0, 0), "ADVANCED OPTIONS");
    EXPECT_STREQ(optionsText(58, 0), "CLOSE");
    EXPECT_STREQ(optionsText(133, 0), "Done");
    EXPECT_STREQ(optionsText(61, 0), "Press a key for: %s  (Esc: cancel)");
    EXPECT_STREQ(optionsText(90, 0),
                 "Voice that reads the books. Others: one folder each in Voices/ of the game's data folder; for Orvane in "
                 "UserData/Orvane/Voices/ (see the README).");
    EXPECT_STREQ(optionsText(58, 2), "FERMER");
    // 5 is the first index past the table and also what uiLanguageFromCode gives for an unknown
    // code.
    for (int language : {5, -1, 99})
        EXPECT_STREQ(optionsText(58, language), "CLOSE") << language;
}

// Neither case folding nor cutting off a region: "FR" and "fr-FR" both give 5, not 2.
TEST(OptionsTexts, TheLanguageCodeMustMatchExactly) {
    const struct {
        const char* code;
        int language;
    } cases[] = {{"en", 0}, {"es", 1}, {"fr", 2}, {"it", 3}, {"de", 4}, {"FR", 5}, {"fr-FR", 5}, {"", 5}, {"pt", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(uiLanguageFromCode(c.code), c.language) << c.code;
}

TEST(OptionsTexts, WithoutALauncherFileTheWindowsSpeakEnglish) {
    ScratchFolder scratch;
    CurrentDirectory here(scratch.path()); // no launcher.cfg beside the program or here
    const int language = getUiLanguage();
    // The value for an unknown code, not the 0 of "en", though both read as English.
    EXPECT_EQ(language, 5);
    EXPECT_STREQ(optionsText(58, language), "CLOSE");
    EXPECT_EQ(getUiLanguage(), language); // read once per run
}
