// Launch options and the start-of-game resources of each game from a fixture data folder.
#include "audio/audio.h"
#include "data/data.h"
#include "data/gameResources.h"
#include "data/launchOptions.h"
#include "world/gameData.h"
#include "render/gameFont.h"
#include "render/renderBackend.h"
#include "render/render.h"
#include "fontKit.h"
#include "support/pakWriter.h"
#include "support/scratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Parses one command line and returns what it logged. The arguments come by value because argv
// needs writable strings, and its pointers stay valid only while this copy lives. Both results are
// cleared first, so an option that is absent reads as empty and not as the value of the call
// before.
std::string parse(std::vector<std::string> arguments) {
    launchGame.clear();
    launchLanguage.clear();
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    parseLaunchOptions(int(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
}

// The game name is put in lower case and the language in upper case. An option takes the next word
// whatever it looks like, so "--lang --game" gives the language "--GAME" and no game. An unknown
// option is passed over, and a last option without a value changes nothing.
TEST(LaunchOptions, GameAndLanguageAreReadWithTheirValues) {
    EXPECT_EQ(parse({"zembra", "--lang", "english"}), "[MAIN] Launch options: game=(default) lang=ENGLISH\n");
    EXPECT_EQ(launchLanguage, "ENGLISH");
    EXPECT_EQ(parse({"zembra", "--game", "ORVANE", "-x", "--lang", "Deutsch"}),
              "[MAIN] Launch options: game=orvane lang=DEUTSCH\n");
    EXPECT_EQ(launchGame, "orvane");
    EXPECT_EQ(parse({"zembra", "--lang", "--game"}), "[MAIN] Launch options: game=(default) lang=--GAME\n");
    EXPECT_EQ(parse({"zembra", "--game"}), "[MAIN] Launch options: game=(default) lang=(saved)\n");
    EXPECT_EQ(parse({"zembra"}), "[MAIN] Launch options: game=(default) lang=(saved)\n");
}

// Gives each test an empty data folder of its own and clears the launch and language globals
// before and after, so no choice carries over from one test to the next.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFileLayerForTests();
        previousGame = gameId;
        previousFolder = dataFolderPath;
        dataFolderPath = scratch.path().string() + "/";
        gameLanguage.clear();
        launchGame.clear();
        launchLanguage.clear();
        std::memset(options.language, 0, sizeof(options.language));
    }
    void TearDown() override {
        dataFolderPath = previousFolder;
        resetFileLayerForTests();
        gameLanguage.clear();
        launchGame.clear();
        launchLanguage.clear();
        gameId = previousGame;
        useFont({}, 0);
    }
    std::string apply() {
        testing::internal::CaptureStdout();
        applyLaunchOptions();
        return testing::internal::GetCapturedStdout();
    }
    // Writes a language pack: an archive with the message text as its single entry, each message
    // in the form "@number:text".
    void writeLanguage(const std::string& name, const std::string& text) {
        PakWriter pak;
        pak.addStored(std::vector<uint8_t>(text.begin(), text.end()));
        ASSERT_TRUE(pak.writeTo(scratch.file(name + ".PAK")));
    }
    ScratchFolder scratch;
    int previousGame = 0;
    std::string previousFolder;
};

TEST_F(DataFolderTest, TheMessageFileIsNamedAfterTheRequestedLanguage) {
    gameId = VELD2;
    writeLanguage("ENGLISH", "@1:Hello\r\n");
    launchLanguage = "ENGLISH";
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language: ENGLISH\n"));
    EXPECT_EQ(gameLanguage, "ENGLISH");

    // A language without a pack must leave the current name alone, so a recognisable value is
    // planted first.
    gameLanguage = "KEPT";
    launchLanguage = "ITALIANO";
    EXPECT_THAT(apply(),
                testing::EndsWith("[MAIN] Language file ITALIANO.PAK not found, using the first available language\n"));
    EXPECT_EQ(gameLanguage, "KEPT");

    // The saved language in any case; "INSTALLED" asks for no pack and the game's own file.
    gameLanguage.clear();
    // The saved language counts only when none was given at launch, so the request has to be
    // emptied before it is tested.
    launchLanguage.clear();
    std::strcpy(options.language, "english");
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language: ENGLISH\n"));
    // For this game the own file is FRANCAIS, which was never written here, so the message names
    // that pack as missing.
    std::strcpy(options.language, "Installed");
    EXPECT_EQ(apply(), "[MAIN] Language file FRANCAIS.PAK not found, using the first available language\n");
}

TEST_F(DataFolderTest, TheFifthGameKeepsItsOneMessageFileAndUnknownGamesOnlyLog) {
    gameId = ORVANE;
    writeLanguage("FRANCAIS", "@1:Bonjour\r\n");
    launchLanguage = "ENGLISH";
    launchGame = "orvane";
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language: FRANCAIS\n"));
    // An unknown game name only adds a line to the log: gameId stays as it was and the language is
    // still chosen.
    launchGame = "quest";
    launchLanguage = "INSTALLED";
    EXPECT_EQ(apply(), "[MAIN] --game quest is not supported yet, starting with the data in the working directory\n"
                       "[MAIN] Language: FRANCAIS\n");
}

TEST_F(DataFolderTest, TheThirdGamesNameAlwaysAsksItsLanguageChooser) {
    // The chooser of the third game's packs runs for "--game veld3" whatever the language: without
    // a language it chooses nothing, and what an earlier choice left is cleared.
    gameId = VELD3;
    writeLanguage("FRANCAIS", "@1:Bonjour\r\n");
    for (const char* saved : {"", "Installed"}) {
        SCOPED_TRACE(saved);
        std::strcpy(options.language, saved);
        // gameId is the third game in both rounds, so only the launch name can make the
        // difference. "veld3" clears the prefix and sets the folder to KESTOV3, while "veld2"
        // leaves both planted values as they are.
        for (const char* game : {"veld3", "veld2"}) {
            launchGame = game;
            languagePackPrefix = "Languages/Earlier/";
            languageCdFolder = "ORVANE";
            EXPECT_EQ(apply(), "[MAIN] Language: FRANCAIS\n");
            const bool asked = launchGame == "veld3";
            EXPECT_EQ(languagePackPrefix, asked ? "" : "Languages/Earlier/") << game;
            EXPECT_EQ(languageCdFolder, asked ? "KESTOV3" : "ORVANE") << game;
        }
    }
}

// A data folder with what each game needs at its start.
struct GameFixture {
    int game;
    // Entry numbers inside OBR_RESS.PAK, which differ between the games.
    int fontEntry, bankEntry, paletteEntry;
    const char* language;
};

class GameResourcesTest : public DataFolderTest, public ::testing::WithParamInterface<GameFixture> {};

TEST_P(GameResourcesTest, StartOfGameResourcesLoad) {
    const GameFixture fixture = GetParam();
    gameId = fixture.game;
    // The variable table must have the size of the current game before the start values are loaded
    // into it. The zeros let the test see that variables beyond the end of the file stay
    // untouched.
    CVars.assign(size_t(cvarCountForGame(gameId)), 0);
    cvarIdTable = cvarIdTableForGame(gameId);

    std::vector<uint8_t> font = solidBitmapFont();
    if (gameId == ORVANE) { // one glyph record for 'A' (advance 7) in the fifth game's format
        font = {0, 0, 'A', 'A', 9, 0, 0, 0, 18, 0, 0, 0, 2, 2, 0, 1, 7, 0, 1, 1, 1, 1};
    }
    PakWriter ress;
    std::vector<uint8_t> palette(768);
    // The product wraps at 256, and the first component of colour 1 becomes 3 * 7 = 21, which the
    // check for the second game relies on being nonzero.
    for (int i = 0; i < 768; ++i)
        palette[size_t(i)] = uint8_t(i * 7);
    const std::vector<uint8_t> bank = {0xB, 0xA, 0x4, 0x4};
    const std::vector<uint8_t> shades(16384, 3);
    // Sixty entries are needed because the second game has its palette in entry 59. The fillers
    // are one byte long and hold their own number, so loading the wrong entry fails the size or
    // content checks below.
    for (int entry = 0; entry <= 59; ++entry) {
        if (entry == fixture.fontEntry)
            ress.addStored(font);
        else if (entry == fixture.bankEntry)
            ress.addStored(bank);
        else if (entry == fixture.paletteEntry)
            ress.addStored(palette);
        else if (entry == 54 && gameId == ORVANE)
            ress.addStored(shades);
        else
            ress.addStored({uint8_t(entry)});
    }
    ASSERT_TRUE(ress.writeTo(scratch.file("OBR_RESS.PAK")));
    scratch.write("PRIORITY.OBR", std::vector<uint8_t>{1, 2, 3, 4, 5});
    // The values are 16-bit words with the high byte first: 01 02 gives 0x0102 and FF FE gives -2.
    // The lone 7F counts as a high byte and gives 0x7F00.
    scratch.write("DEFINES.OBR", std::vector<uint8_t>{0x01, 0x02, 0xFF, 0xFE, 0x7F}); // a lone last byte
    writeLanguage(fixture.language, "@1:AA\r\n@2:A\r\n");

    // The fifth game gets no request at all and must still arrive at FRANCAIS. The options are
    // applied before the resources are loaded, because they settle which message file is read.
    launchLanguage = gameId == ORVANE ? "" : fixture.language;
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language: " + std::string(fixture.language) + "\n"));
    loadGameResources();

    EXPECT_EQ(gameFont.size, int32_t(font.size()));
    EXPECT_EQ(std::memcmp(gameFont.bytes, font.data(), font.size()), 0);
    EXPECT_EQ(currentFontColour(), 14);
    ASSERT_EQ(frameSpriteBankSize, 4);
    EXPECT_EQ(frameSpriteBank[0], 0xB);
    ASSERT_EQ(samplePriorityCount, 5);
    EXPECT_EQ(samplePriorities[4], 5);
    EXPECT_EQ(CVars[0], 0x0102);
    EXPECT_EQ(CVars[1], -2);
    EXPECT_EQ(CVars[2], 0x7F00);
    EXPECT_EQ(CVars.back(), 0);
    ASSERT_NE(findTextEntry(1), nullptr);
    // Widths measured in the game font with its spacing: bitmap A is 5 wide, fifth-game advance 7.
    EXPECT_EQ(findTextEntry(1)->width, gameId == ORVANE ? 7 + 1 + 7 : gameId == VELD1 ? 10 : 12);
    ASSERT_TRUE(listMus && listSamp && specialObjectCache);
    EXPECT_EQ(listMus->budget, 110000);
    EXPECT_EQ(listSamp->name, gameId == ORVANE ? "SAMPLES" : "LISTSAMP");
    EXPECT_EQ(specialObjectCache->budget, 10000);
    ASSERT_NE(cameraPictureBuffer, nullptr);
    ASSERT_NE(backgroundBuffer, nullptr);
    EXPECT_TRUE(musicEnabled); // the emulated AdLib runs
    // Loading the resources started the AdLib emulation, so it is stopped here before the next
    // game starts it again.
    shutdownAdlib();

    // Zeroed so that the comparison can only succeed through what loadGamePalette itself writes.
    std::memset(currentPalette, 0, sizeof(currentPalette));
    loadGamePalette();
    if (gameId != VELD2) // the second game's palette is converted to 8-bit components
        EXPECT_EQ(std::memcmp(currentPalette, palette.data(), 768), 0);
    else
        EXPECT_NE(currentPalette[3], 0);
}

// Each game has its own language name, so the log line checked in the test also proves that the
// right pack was found.
INSTANTIATE_TEST_SUITE_P(EachGame, GameResourcesTest,
                         ::testing::Values(GameFixture{VELD1, 5, 4, 3, "ENGLISH"}, GameFixture{PIMB, 1, 0, 3, "USA"},
                                           GameFixture{VELD2, 1, 0, 59, "DEUTSCH"},
                                           GameFixture{VELD3, 1, 0, 3, "ESPAGNOL"},
                                           GameFixture{ORVANE, 2, 0, 3, "FRANCAIS"}));

} // namespace

namespace {

TEST_F(DataFolderTest, APaletteEntryTooLargeForThePictureBufferKeepsThePalette) {
    gameId = VELD3;
    PakWriter ress;
    for (int entry = 0; entry < 3; ++entry)
        ress.addStored({1});
    // Entry 3 is the palette entry of this game. Its 70000 bytes exceed the 64000 of a 320 x 200
    // picture plus the 768 of a palette.
    ress.addStored(std::vector<uint8_t>(70000, 0x55)); // more than a picture and its palette
    ASSERT_TRUE(ress.writeTo(scratch.file("OBR_RESS.PAK")));
    for (int i = 0; i < 768; ++i)
        currentPalette[i] = uint8_t(i);
    testing::internal::CaptureStdout();
    loadGamePalette();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, testing::HasSubstr("does not fit"));
    // All 768 bytes are compared, since a refusal that came after a partial copy would still spoil
    // the colours.
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(currentPalette[i], uint8_t(i));
    ASSERT_NE(cameraPictureBuffer, nullptr);
    EXPECT_NE(cameraPictureBuffer[0], 0x55);
}

} // namespace
