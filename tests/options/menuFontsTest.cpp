// The menu fonts: the UI scale of a display and the three serif fonts made at it.
#include "options/options.h"
#include "options/optionsPage.h"

#include "support/logCapture.h"
#include "support/scratchFolder.h"
#include "uiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The expected scales fit max(1, desktopHeight / 900, contentScale): 2160 / 900 = 2.4 beats 1.5,
// 1440 / 900 = 1.6 loses to 2.0, and 768 / 900 is below 1, so 1 stands. A zero or negative input
// just drops out of the maximum.
TEST(MenuFonts, TheUiScaleIsTheLargestOfOneTheHeightShareAndTheContentScale) {
    const struct {
        int desktopHeight;
        float contentScale;
        float scale;
    } cases[] = {{2160, 1.5f, 2.4f}, {1080, 1.0f, 1.2f}, {768, 1.0f, 1.0f}, {1440, 2.0f, 2.0f},
                 {0, 0.0f, 1.0f},    {0, 1.75f, 1.75f}, {900, -1.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(computeUiScale(c.desktopHeight, c.contentScale), c.scale) << c.desktopHeight << " " << c.contentScale;
}

TEST(MenuFonts, TheThreeFontsAreMadeAtTheScaleFromTheEmbeddedSerif) {
    UiHarness ui;
    const std::string log = captureLog([] { makeMenuFonts(computeUiScale(2160, 1.5f), ""); });
    EXPECT_EQ(log, "[MAIN] Menu fonts: Georgia not found, DejaVu Serif used\n");
    EXPECT_FLOAT_EQ(getUiScale(), 2.4f);
    // Copied out before the reset, so the pointers can still be checked below. The reset comes
    // ahead of the first ASSERT because a failing one returns from the test at once and would
    // leave the shared fonts pointing into a destroyed context.
    const MenuFonts fonts = getMenuFonts();
    forgetMenuFonts(); // they go with this test's UI context
    ASSERT_TRUE(fonts.regular && fonts.bold && fonts.large);
    // Build also fills in each font's FontSize, ConfigData and glyphs, so the checks below need it
    // first.
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build()); // the embedded faces are whole TrueType files
    // The base sizes are 17, 21 and 30 pixels: times 2.4 they give 40.8, 50.4 and 72. The size
    // stays fractional; only the font's name shows it rounded, as 41 and 50.
    EXPECT_FLOAT_EQ(fonts.regular->FontSize, 40.8f);
    EXPECT_FLOAT_EQ(fonts.bold->FontSize, 50.4f);
    EXPECT_FLOAT_EQ(fonts.large->FontSize, 72.0f);
    EXPECT_STREQ(fonts.regular->ConfigData->Name, "DejaVuSerif.ttf, 41px");
    EXPECT_STREQ(fonts.bold->ConfigData->Name, "DejaVuSerif-Bold.ttf, 50px");
    // A wider glyph in the bold face than in the regular one at the same size shows two faces.
    EXPECT_GT(fonts.bold->FindGlyph('W')->AdvanceX / fonts.bold->FontSize,
              fonts.regular->FindGlyph('W')->AdvanceX / fonts.regular->FontSize);
}

// Georgia of the fonts folder comes first; without its bold face the regular one stands for it.
TEST(MenuFonts, GeorgiaOfTheFontsFolderIsTakenBeforeTheEmbeddedSerif) {
    // DejaVu Sans is copied under Georgia's file names; copy_file throws, failing the test, when
    // these system fonts are not installed.
    const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string sansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    for (bool withBold : {true, false}) {
        // A new context and folder for each round, so no georgiab.ttf of the first round is left
        // for the second.
        UiHarness ui;
        ScratchFolder fonts;
        std::filesystem::copy_file(sans, fonts.path() / "georgia.ttf");
        if (withBold)
            std::filesystem::copy_file(sansBold, fonts.path() / "georgiab.ttf");
        const std::string log = captureLog([&] { makeMenuFonts(1.0f, fonts.path().string() + "/"); });
        const MenuFonts made = getMenuFonts();
        forgetMenuFonts();
        // Nothing is logged in the round without the bold face either.
        EXPECT_EQ(log, "") << withBold;
        ASSERT_TRUE(made.regular && made.bold && made.large);
        ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
        EXPECT_NE(std::string(made.regular->ConfigData->Name).find("georgia.ttf"), std::string::npos)
            << made.regular->ConfigData->Name;
        EXPECT_FLOAT_EQ(made.large->FontSize, 30.0f);
        if (withBold)
            EXPECT_NE(std::string(made.bold->ConfigData->Name).find("georgiab.ttf"), std::string::npos);
        else
            EXPECT_EQ(made.bold, made.regular);
    }
}

TEST(MenuFonts, AFontFileIsTakenOnlyWhenItIsThere) {
    UiHarness ui;
    ScratchFolder scratch;
    EXPECT_EQ(addMenuFontFile("", 17), nullptr);
    EXPECT_EQ(addMenuFontFile(scratch.file("missing.ttf"), 17), nullptr);
    // On Linux a folder can be opened for reading like a file, so a successful open alone would
    // not rule it out.
    EXPECT_EQ(addMenuFontFile(scratch.path().string(), 17), nullptr); // a folder
    ImFont* font = addMenuFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 17);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
    EXPECT_FLOAT_EQ(font->FontSize, 17.0f);
}

TEST(MenuFonts, TheyAreMadeOnceTheFirstTimeTheOptionsWindowIsOpen) {
    UiHarness ui;
    // The fonts and the open state outlive a single test, so both are reset before the first call.
    forgetMenuFonts();
    if (isOptionsWindowOpen())
        toggleOptionsWindow();
    EXPECT_EQ(captureLog(prepareMenuFonts), ""); // nothing draws with them yet
    EXPECT_EQ(getMenuFonts().regular, nullptr);
    toggleOptionsWindow();
    // The first call with the window open makes the fonts and logs it; the second finds them made
    // and stays silent.
    const std::string made = captureLog(prepareMenuFonts);
    const std::string again = captureLog(prepareMenuFonts);
    toggleOptionsWindow();
    const MenuFonts fonts = getMenuFonts();
    forgetMenuFonts();
    EXPECT_NE(made.find("[MAIN] Menu fonts made at scale"), std::string::npos) << made;
    EXPECT_TRUE(fonts.regular && fonts.bold && fonts.large);
    EXPECT_EQ(again, "");
}
