// Reading the launcher's settings file.
#include "data/data.h"
#include "data/launcherSetting.h"

#include <gtest/gtest.h>

namespace {

// A line is split at its first "=", so "a = b = c" gives "b = c" for "a". Blanks, tabs and the
// carriage return are trimmed, then the surrounding quotes. Names compare with their case, which
// keeps "Ui.Language" and "ui.language" apart.
TEST(LauncherSetting, ValuesAreTrimmedAndTheLastExactNameWins) {
    const std::string text = "# comment line = ignored\n"
                             "no equals sign here\n"
                             "\t orvane.dataFolder \t=  \"C:/Games/Orvane Folder\" \t\r\n"
                             "orvane.dataFolder = second\n"
                             "\t veld1.dataFolder \t=  \"C:/Games/Veld Folder\" \t\r\n"
                             "debugMode=True\n"
                             "Ui.Language = de\n"
                             "ui.language = \"\"\n"
                             "empty =\n"
                             "a = b = c\n"
                             "last = no line end";
    // A missing name and an empty value both give an empty string, so a caller cannot tell them
    // apart.
    const std::pair<const char*, const char*> cases[] = {
        {"orvane.dataFolder", "second"},
        {"veld1.dataFolder", "C:/Games/Veld Folder"},
        {"# comment line", ""},
        {"debugMode", "True"},
        {"ui.language", ""},
        {"Ui.Language", "de"},
        {"empty", ""},
        {"a", "b = c"},
        {"last", "no line end"},
        {"missing", ""},
        {"", ""},
    };
    for (const auto& [key, value] : cases)
        EXPECT_EQ(findLauncherSetting(text, key), value) << key;
    // An empty name matches only a line that has nothing before its "=".
    EXPECT_EQ(findLauncherSetting("= value without a name\n", ""), "value without a name");
    EXPECT_EQ(findLauncherSetting("", "x"), "");
}

} // namespace
