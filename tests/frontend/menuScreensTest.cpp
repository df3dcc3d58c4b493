// What the main menu draws, against a picture kept beside the tests, and the resource entries that
// the title and the menus cannot go without: a missing or short one ends the program through the
// file error, naming the file, without reading past the entry.
#include "menuKit.h"

#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

using namespace menuKit;

namespace {

// The two layers as one picture of palette indices: the text layer where it is not 0, else the
// menu's picture.
std::vector<uint8_t> composedScreen() {
    std::vector<uint8_t> pixels(static_cast<size_t>(screenBytes));
    for (int i = 0; i < screenBytes; ++i)
        pixels[size_t(i)] = screenBuffer[i] ? screenBuffer[i] : auxScreenBuffer[i];
    return pixels;
}

class MenuScreens : public MenuTest {};

TEST_F(MenuScreens, TheThirdGamesMainMenuMatchesItsPicture) {
    useGame(VELD3);
    messageLineHeight = 14;
    clearScreenBuffers();
    drawMenuEntries(2);
    const std::vector<uint8_t> pixels = composedScreen();
    // Exact comparison of the indices with a grey picture; ZEMBRA_WRITE_GOLDENS=1 writes it anew.
    const std::string path = sourceDir() + "/tests/frontend/golden/veld3MainMenu.png";
    if (std::getenv("ZEMBRA_WRITE_GOLDENS")) {
        ASSERT_TRUE(stbi_write_png(path.c_str(), 320, 200, 1, pixels.data(), 320));
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* golden = stbi_load(path.c_str(), &width, &height, &channels, 1);
    ASSERT_TRUE(golden) << path;
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 200);
    int differences = 0, first = -1;
    for (int i = 0; i < screenBytes; ++i)
        if (golden[i] != pixels[size_t(i)] && differences++ == 0)
            first = i;
    stbi_image_free(golden);
    if (differences)
        stbi_write_png("veld3MainMenu.actual.png", 320, 200, 1, pixels.data(), 320);
    EXPECT_EQ(differences, 0) << "first at x " << first % 320 << ", y " << first / 320;
}

TEST_F(MenuScreens, TheSelectedEntryIsDrawnAndTheOthersAsShadows) {
    struct Drawn {
        int x, y, colour;
        std::string text;
    };
    static std::vector<Drawn> drawn;
    drawn.clear();
    textDrawnHook = [](int x, int y, const char* text, int colour) { drawn.push_back({x, y, colour, text}); };
    useGame(VELD3);
    drawMenuEntries(1);
    // Entry texts AB, BAB, CC, WAC are 11, 17, 8 and 16 pixels wide in the test font: unselected
    // rows as shadows one pixel lower in colour 4, the selected one a pixel lower still, in colour
    // 1 over its shadow.
    const std::vector<Drawn> expected = {
        {155, 80, 4, "AB"}, {152, 95, 4, "BAB"}, {152, 94, 1, "BAB"}, {156, 108, 4, "CC"}, {152, 122, 4, "WAC"}};
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].x, expected[i].x);
        EXPECT_EQ(drawn[i].y, expected[i].y);
        EXPECT_EQ(drawn[i].colour, expected[i].colour);
        EXPECT_EQ(drawn[i].text, expected[i].text);
    }
}

// A resource entry that the title or a menu needs, missing or too short.
TEST_F(MenuScreens, MissingOrShortEntriesEndThroughTheFileError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        GameId game;
        int entry;
        std::vector<uint8_t> bytes; // empty: the archive ends before the entry
        int (*screen)();
    };
    const auto title = [] { return showTitleScreen(); };
    const auto menu = [] { return runMainMenu(); };
    const auto pause = [] {
        runPauseMenu();
        return 0;
    };
    const std::vector<Case> cases = {
        {"the title picture is short", VELD1, 2, std::vector<uint8_t>(64769, 3), title},
        {"the title palette is short", VELD1, 1, std::vector<uint8_t>(767, 3), title},
        {"the title body is no body", VELD1, 0, std::vector<uint8_t>(3, 0), title},
        {"the second game's menu palette is short", VELD2, 59, std::vector<uint8_t>(100, 3), menu},
        {"the third game's menu palette is missing", VELD3, 47, {}, menu},
        {"the third game's pause menu picture lacks its palette", VELD3, 17, std::vector<uint8_t>(64767, 3), pause},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes.empty())
            writeResources({}, c.entry);
        else
            writeResources({{c.entry, c.bytes}});
        useGame(c.game);
        EXPECT_EXIT(
            {
                restartFrameHandOver();
                PlayerSide side(kFrameStep, repeat(nothing(), 50));
                beginGameFrame();
                std::fflush(stdout);
                dup2(2, 1); // the log line, where the death test reads
                c.screen();
                side.finish();
                std::exit(0);
            },
            testing::ExitedWithCode(1), "\\[FILE\\] Error: OBR_RESS");
    }
}

} // namespace
