// The start-of-game resources of each game from a fixture data folder, loaded in the games' order
// by the subsystems that own them.
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "game/game.h"
#include "render/render.h"
#include "world/world.h"
#include "support/fontKit.h"
#include "support/gameDataFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A data folder with what each game needs at its start.
struct GameFixture {
    GameId game;
    int fontEntry, bankEntry, paletteEntry;
    const char* language;
};

class GameResourcesTest : public DataFolderTest, public ::testing::WithParamInterface<GameFixture> {
protected:
    void TearDown() override {
        DataFolderTest::TearDown();
        useFont({}, 0);
    }
};

TEST_P(GameResourcesTest, StartOfGameResourcesLoad) {
    const GameFixture fixture = GetParam();
    gameId = fixture.game;
    CVars.assign(size_t(cvarCountForGame(gameId)), 0);
    cvarIdTable = cvarIdTableForGame(gameId);

    std::vector<uint8_t> font = solidBitmapFont();
    if (gameId == ORVANE) { // one glyph record for 'A' (advance 7) in the fifth game's format
        font = {0, 0, 'A', 'A', 9, 0, 0, 0, 18, 0, 0, 0, 2, 2, 0, 1, 7, 0, 1, 1, 1, 1};
    }
    PakWriter ress;
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i)
        palette[size_t(i)] = uint8_t(i * 7);
    const std::vector<uint8_t> bank = {0xB, 0xA, 0x4, 0x4};
    const std::vector<uint8_t> shades(16384, 3);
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
    scratch.write("DEFINES.OBR", std::vector<uint8_t>{0x01, 0x02, 0xFF, 0xFE, 0x7F}); // a lone last byte
    writeLanguage(fixture.language, "@1:AA\r\n@2:A\r\n");

    launchLanguage = gameId == ORVANE ? "" : fixture.language;
    EXPECT_THAT(apply(), testing::EndsWith("[MAIN] Language: " + std::string(fixture.language) + "\n"));
    musicEnabled = 0;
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
    EXPECT_EQ(musicEnabled, 1); // the emulated AdLib runs, so the pause menu's switch is on
    shutdownAdlib();

    std::memset(currentPalette, 0, sizeof(currentPalette));
    loadGamePalette();
    if (gameId != VELD2) // the second game's palette is converted to 8-bit components
        EXPECT_EQ(std::memcmp(currentPalette, palette.data(), 768), 0);
    else
        EXPECT_NE(currentPalette[3], 0);
}

INSTANTIATE_TEST_SUITE_P(EachGame, GameResourcesTest,
                         ::testing::Values(GameFixture{VELD1, 5, 4, 3, "ENGLISH"}, GameFixture{PIMB, 1, 0, 3, "USA"},
                                           GameFixture{VELD2, 1, 0, 59, "DEUTSCH"}, GameFixture{VELD3, 1, 0, 3, "ESPAGNOL"},
                                           GameFixture{ORVANE, 2, 0, 3, "FRANCAIS"}));

} // namespace
