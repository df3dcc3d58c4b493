// Launch options: the command line's game and language, and the message file they choose.
#include "data/data.h"
#include "data/dataFile.h"
#include "data/languagePacks.h"
#include "data/launchOptions.h"
#include "support/gameDataFolder.h"
#include "support/logCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string parse(std::vector<std::string> arguments) {
    launchGame.clear();
    launchLanguage.clear();
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    return captureLog([&] { parseLaunchOptions(int(argv.size()), argv.data()); });
}

TEST(LaunchOptions, GameAndLanguageAreReadWithTheirValues) {
    EXPECT_EQ(parse({"zembra", "--lang", "english"}), "[MAIN] Launch options: game=(default) lang=ENGLISH\n");
    EXPECT_EQ(launchLanguage, "ENGLISH");
    EXPECT_EQ(parse({"zembra", "--game", "ORVANE", "-x", "--lang", "Deutsch"}),
              "[MAIN] Launch options: game=orvane lang=DEUTSCH\n");
    EXPECT_EQ(launchGame, "orvane");
    EXPECT_EQ(parse({"zembra", "--lang", "--game"}), "[MAIN] Launch options: game=(default) lang=--GAME\n");
    EXPECT_EQ(parse({"zembra", "--game"}), "[MAIN] Launch options: game=(default) lang=(saved)\n");
    EXPECT_EQ(parse({"zembra"}), "[MAIN] Launch options: game=(default) lang=(saved)\n");
    // A value with line breaks stays on the log's line.
    EXPECT_EQ(parse({"zembra", "--game", "a\r[MAIN] b", "--lang", "x\ny"}),
              "[MAIN] Launch options: game=a\\r[main] b lang=X\\nY\n");
}

TEST_F(DataFolderTest, TheMessageFileIsNamedAfterTheRequestedLanguage) {
    gameId = VELD2;
    writeLanguage("ENGLISH", "@1:Hello\r\n");
    launchLanguage = "ENGLISH";
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language: ENGLISH\n"));
    EXPECT_EQ(gameLanguage, "ENGLISH");

    // A file that is not there: the message table takes the first language there is, not a name an
    // earlier choice left.
    gameLanguage = "KEPT";
    launchLanguage = "ITALIANO";
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language file ITALIANO.PAK not found, using the first available language\n"));
    EXPECT_EQ(gameLanguage, "");
    captureLog([] { loadTextTable(nullptr); });
    EXPECT_EQ(gameLanguage, "ENGLISH");

    // The saved language in any case; "INSTALLED" asks for no pack and names no file.
    gameLanguage.clear();
    launchLanguage.clear();
    std::strcpy(options.language, "english");
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language: ENGLISH\n"));
    gameLanguage.clear();
    std::strcpy(options.language, "Installed");
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(gameLanguage, "");
}

// With no language asked the four older games name no message file: the message table takes the
// first of its own order, ENGLISH before FRANCAIS, whatever an earlier start chose (the fifth game's
// FRANCAIS).
TEST_F(DataFolderTest, OlderGamesWithNoLanguageAskedReadEnglishBeforeFrench) {
    writeLanguage("FRANCAIS", "@1:Bonjour\r\n");
    writeLanguage("ENGLISH", "@1:Hello\r\n");
    launchLanguage.clear();
    launchGame.clear();
    for (GameId game : {VELD1, PIMB, VELD2, VELD3})
        for (const char* saved : {"", "INSTALLED"})
            for (const char* earlier : {"", "FRANCAIS"}) {
                SCOPED_TRACE(std::to_string(int(game)) + " '" + saved + "' after '" + earlier + "'");
                gameId = game;
                gameLanguage = earlier;
                std::strcpy(options.language, saved);
                EXPECT_EQ(apply(), "");
                EXPECT_EQ(gameLanguage, "");
                captureLog([] { loadTextTable(nullptr); });
                EXPECT_EQ(gameLanguage, "ENGLISH");
                ASSERT_NE(findTextEntry(1), nullptr);
                EXPECT_STREQ(findTextEntry(1)->text, "Hello");
            }
    options.language[0] = 0;
}

TEST_F(DataFolderTest, TheFifthGameKeepsItsOneMessageFileAndUnknownGamesOnlyLog) {
    gameId = ORVANE;
    writeLanguage("FRANCAIS", "@1:Bonjour\r\n");
    launchLanguage = "ENGLISH";
    launchGame = "orvane";
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language: FRANCAIS\n"));
    launchGame = "quest";
    launchLanguage = "INSTALLED";
    // The game that starts is the one found in the data folder (given with --data here), and the
    // line says so.
    EXPECT_EQ(apply(), "[MAIN] --game quest is not supported yet: starting the game found in " + scratch.path().string() +
                           "\n[MAIN] Language: FRANCAIS\n");
    // Without a data folder, the game found in the working folder.
    const std::string folder = dataFolderPath;
    dataFolderPath.clear();
    EXPECT_THAT(apply(), testing::StartsWith("[MAIN] --game quest is not supported yet: starting the game found in " +
                                             std::filesystem::current_path().string() + "\n"));
    dataFolderPath = folder;
}

// The language becomes part of the paths of the message file and the language pack: a name that
// is not plain could reach outside the data folder, and is refused for the default.
TEST_F(DataFolderTest, ALanguageThatIsNotAPlainNameIsRefused) {
    gameId = VELD2;
    writeLanguage("ENGLISH", "@1:Hello\r\n");
    std::filesystem::create_directories(std::filesystem::path(dataFolderPath) / "Languages" / "X");
    const std::pair<const char*, const char*> names[] = {
        {"../x", "../X"}, {"..", ".."}, {".", "."}, {"a/b", "A/B"}, {"..\\x", "..\\\\X"}, {"a\rb", "A\\rB"}};
    for (const auto& [name, shown] : names) {
        SCOPED_TRACE(name);
        gameLanguage = "KEPT";
        launchLanguage.clear();
        std::strcpy(options.language, name);
        std::string log = apply();
        EXPECT_THAT(log, testing::StartsWith("[MAIN] Language \"" + std::string(shown) +
                                             "\" is not a plain name: refused, using the default language\n"));
        EXPECT_EQ(log.find("Language folder"), std::string::npos) << log;
        EXPECT_EQ(getLanguagePackPrefix(), "");
    }
    // From the command line too.
    options.language[0] = 0;
    launchLanguage = "../X";
    EXPECT_THAT(apply(), testing::StartsWith("[MAIN] Language \"../X\" is not a plain name"));
}

TEST_F(DataFolderTest, TheThirdGamesNameAlwaysAsksItsLanguageChooser) {
    // The chooser of the third game's packs runs for "--game veld3" whatever the language: without
    // a language it chooses nothing, and what an earlier choice left is cleared.
    gameId = VELD3;
    writeLanguage("FRANCAIS", "@1:Bonjour\r\n");
    for (const char* saved : {"", "Installed"}) {
        SCOPED_TRACE(saved);
        std::strcpy(options.language, saved);
        for (const char* game : {"veld3", "veld2"}) {
            launchGame = game;
            languagePackPrefix = "Languages/Earlier/";
            languageCdFolder = "ORVANE";
            EXPECT_EQ(apply(), "");
            const bool asked = launchGame == "veld3";
            EXPECT_EQ(languagePackPrefix, asked ? "" : "Languages/Earlier/") << game;
            EXPECT_EQ(languageCdFolder, asked ? "KESTOV3" : "ORVANE") << game;
        }
    }
}

} // namespace
