/*
 * Checks the launcher's text table, a flat array with five languages per row, and the functions
 * that pick a language from it. The first test walks the whole table, using two small helpers to
 * compare format directives and check the encoding. The other two go through `uiLanguageIndex`,
 * the column in use, which is global and so carries over from one test to the next.
 */
#include "launcher/launcherTexts.h"
#include "launcherTestKit.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The printf directives of a text, in order ("%%" left out).
std::vector<std::string> directives(const std::string& text) {
    std::vector<std::string> found;
    // `%%` has to match as a unit though it is dropped below: in "100%% done" its second sign
    // would otherwise start a false "% d".
    static const std::regex directive("%[-+ 0#]*[0-9]*(?:\\.[0-9]+)?[a-zA-Z%]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), directive); it != std::sregex_iterator(); ++it)
        if (it->str() != "%%")
            found.push_back(it->str());
    return found;
}

bool validUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte in
        // lead position fits no case and gives 0.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Also refuses a sequence cut off by the end of the text, which keeps the loop below
        // inside it.
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
                return false;
        i += length;
    }
    return true;
}

} // namespace

TEST(LauncherTexts, EveryLanguageSaysEveryShownRowWithTheSameFormats) {
    // Rows no screen of the launcher shows.
    const std::vector<int> notShown = {1, 2, 3, 4, 5, 7, 8, 9, 16, 20, 21, 39, 41, 44, 45, 46, 47, 48, 49, 50, 51, 52};
    for (int row = 0; row < launcherTextRows; ++row) {
        const std::string english = launcherTexts[row * 5];
        const bool shown = std::find(notShown.begin(), notShown.end(), row) == notShown.end();
        for (int language = 0; language < 5; ++language) {
            const std::string text = launcherTexts[row * 5 + language];
            EXPECT_TRUE(validUtf8(text)) << row << "/" << language;
            if (shown) {
                EXPECT_FALSE(text.empty()) << row << "/" << language;
            }
            // Order counts, since arguments are matched to directives by position. Rows not shown
            // are held to this too, though they may be empty.
            EXPECT_EQ(directives(text), directives(english)) << row << "/" << language << ": " << text;
        }
    }
    EXPECT_STREQ(launcherTexts[0 * 5 + 4], "Orvane: Newlume - Starter");
    EXPECT_STREQ(launcherTexts[66 * 5 + 3], "GIOCA");
    EXPECT_STREQ(launcherTexts[17 * 5 + 4], "Oberfläche");
    EXPECT_EQ(directives(launcherTexts[30 * 5]), (std::vector<std::string>{"%s", "%s"}));
    // The launcher's texts name the Linux program and folders, not Windows ones.
    for (const char* text : launcherTexts) {
        EXPECT_EQ(std::string(text).find(".exe"), std::string::npos) << text;
        EXPECT_EQ(std::string(text).find("C:\\"), std::string::npos) << text;
    }
}

TEST(LauncherTexts, TheInterfaceLanguageComesFromTheCodeWithItsCase) {
    LauncherSettings settings;
    // "EN" comes right after "de", so the index must really go back from 4 to 0; "DE" giving 0
    // shows that case matters.
    for (const auto& [code, index] : std::vector<std::pair<std::string, int>>{
             {"en", 0}, {"es", 1}, {"fr", 2}, {"it", 3}, {"de", 4}, {"EN", 0}, {"DE", 0}, {"", 0}, {"pt", 0}}) {
        settings.uiLanguage = code;
        setInterfaceLanguageFromSettings(settings);
        EXPECT_EQ(uiLanguageIndex, index) << code;
        EXPECT_EQ(settings.uiLanguage, code);
    }
    EXPECT_EQ(listInterfaceLanguageNames(),
              (std::vector<std::string>{"English", "Español", "Français", "Italiano", "Deutsch"}));
}

TEST(LauncherTexts, ChoosingALanguageSavesItAtOnceEvenWhenUnchanged) {
    // Comes before any save, so that launcher.cfg and the log land in the scratch folder.
    LauncherFilesHere here;
    openLauncherLog();
    LauncherSettings settings;
    settings.uiLanguage = "EN";
    changeInterfaceLanguage(4, settings, nullptr);
    EXPECT_EQ(uiLanguageIndex, 4);
    EXPECT_STREQ(launcherText(0), "Orvane: Newlume - Starter");
    EXPECT_EQ(settings.uiLanguage, "de");
    EXPECT_NE(here.scratch.readText("launcher.cfg").find("\nui.language = de\n"), std::string::npos);
    // Emptied so that the line found next can only come from the second save, made with the
    // language already chosen.
    here.scratch.write("launcher.cfg", "");
    changeInterfaceLanguage(4, settings, nullptr);
    EXPECT_NE(here.scratch.readText("launcher.cfg").find("\nui.language = de\n"), std::string::npos);
    const std::string log = here.log();
    const size_t first = log.find("\nInterface language: de\n");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("\nInterface language: de\n", first + 1), std::string::npos) << log;
    changeInterfaceLanguage(0, settings, nullptr);
    EXPECT_EQ(uiLanguageIndex, 0);
}
