// The main screen: its model's status line and defaults rule, and both page layouts, clicked with
// the pointer in a UI context of the test's own (no renderer).
#include "launcher/mainScreen.h"

#include "launcher/launcherColours.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcherTestKit.h"

#include "frontend/frontend.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>

namespace {

TEST(LauncherScreenModel, TheStatusLineTakesTheFirstRuleThatHolds) {
    struct Case {
        const char* name;
        void (*prepare)(LauncherState&);
        int row; // -1: no text
        ImU32 colour;
    };
    const Case cases[] = {
        {"no folder", [](LauncherState&) {}, -1, colTextDim},
        {"not the game", [](LauncherState& s) { s.settings.dataFolders[3] = "/tmp/other"; }, 15, colError},
        {"checking", [](LauncherState& s) { s.fileCheckRunning = true; }, 59, colTextDim},
        {"unknown", [](LauncherState& s) { s.unknownFiles = {"X.PAK 1 0x00000001"}; }, 54, colError},
        {"unknown accepted",
         [](LauncherState& s) {
             s.unknownFiles = {"X.PAK 1 0x00000001"};
             s.filesAccepted = true;
         },
         54, colTextDim},
        {"store", [](LauncherState& s) { s.dataIsStoreInstall = true; }, 22, colTextDim},
        {"cd image", [](LauncherState& s) { s.dataIsCdImage = true; }, 53, colTextDim},
        {"copy", [](LauncherState&) {}, 23, colTextDim},
    };
    CoverTextures cover;
    for (size_t i = 0; i < std::size(cases); ++i) {
        LauncherState state;
        if (i >= 2) {
            state.settings.dataFolders[3] = "/games/orvane";
            state.dataFolderValid = true;
        }
        cases[i].prepare(state);
        LauncherScreenModel model = buildScreenModel(state, cover);
        EXPECT_EQ(model.statusText, cases[i].row < 0 ? std::string() : std::string(launcherText(cases[i].row))) << cases[i].name;
        EXPECT_EQ(model.statusColour, cases[i].colour) << cases[i].name;
    }

    LauncherState state;
    state.dataFolderValid = true;
    state.settings.dataFolders[3] = "/games/orvane";
    state.missingFiles = {"A.PAK", "B.PAK", "C.PAK"};
    state.statusMessage = "the game could not start";
    EXPECT_EQ(buildScreenModel(state, cover).statusText, "the game could not start");
    state.statusMessage.clear();
    char expected[256];
    std::snprintf(expected, sizeof expected, launcherText(60), 3);
    EXPECT_EQ(buildScreenModel(state, cover).statusText, expected);
}

TEST(LauncherScreenModel, OnlyAdvancedOptionsCountForTheDefaults) {
    LauncherState state;
    EXPECT_TRUE(buildScreenModel(state, CoverTextures{}).optionsAtDefaults);
    state.settings.musicVolume = 20;
    state.settings.modernStick = false;
    state.settings.gamedataLanguage = "FRANCAIS";
    EXPECT_TRUE(buildScreenModel(state, CoverTextures{}).optionsAtDefaults);
    const std::vector<void (*)(LauncherSettings&)> changes = {
        [](LauncherSettings& s) { s.frameLimit = 30; },  [](LauncherSettings& s) { s.vsync = false; },
        [](LauncherSettings& s) { s.scanlineLevel = 3; }, [](LauncherSettings& s) { s.renderer = "Auto"; },
        [](LauncherSettings& s) { s.enhancedText = true; }, [](LauncherSettings& s) { s.antialiasing = 1; },
    };
    for (auto change : changes) {
        LauncherState changed;
        change(changed.settings);
        EXPECT_FALSE(buildScreenModel(changed, CoverTextures{}).optionsAtDefaults);
    }
}

TEST(LauncherScreenModel, TheGameLanguageIsTheLastEntryWithItsCode) {
    LauncherState state;
    state.gameLanguages = {{"ENGLISH", "English"}, {"FRANCAIS", "Français"}, {"FRANCAIS", "Français (CD)"}};
    state.settings.gamedataLanguage = "FRANCAIS";
    LauncherScreenModel model = buildScreenModel(state, CoverTextures{});
    EXPECT_EQ(model.gameLanguageIndex, 2);
    EXPECT_EQ(model.gameLanguageNames, (std::vector<std::string>{"English", "Français", "Français (CD)"}));
    state.settings.gamedataLanguage = "DEUTSCH";
    EXPECT_EQ(buildScreenModel(state, CoverTextures{}).gameLanguageIndex, -1);
}

class LauncherPageTest : public testing::Test {
protected:
    std::optional<LauncherUiContext> ui;
    LauncherFonts fonts;
    LauncherState state;

    void SetUp() override {
        ui.emplace();
        fonts = ui->fonts;
        state.settings.dataFolders[3] = "/games/orvane";
        state.dataFolderValid = true;
    }
    void TearDown() override { ui.reset(); }

    bool touch = false; // the layout's touch mode, and the page drawn in its scrolling region
    std::string shown;  // the texts the last frame showed as UI text (not those painted on controls)

    // One frame of the page in a full-window region, the pointer at `at` (down or up).
    LauncherActions frame(ImVec2 size, ImVec2 at, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = size;
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = at;
        io.MouseDown[0] = down;
        LauncherLayout layout;
        layout.portrait = size.y > size.x * 1.05f ? 1 : 0;
        layout.touch = touch ? 1 : 0;
        LauncherActions actions;
        ImGui::SetClipboardText("");
        ImGui::NewFrame();
        ImGui::LogToClipboard();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("##launcher", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        if (touch)
            drawLauncherContent(state, fonts, layout, actions);
        else
            drawMainScreen(state, fonts, layout, actions);
        ImGui::End();
        ImGui::Render();
        shown = ImGui::GetClipboardText();
        return actions;
    }
    // A click: pressed in one frame, released in the next (which reports it).
    LauncherActions click(ImVec2 size, ImVec2 at) {
        frame(size, at, false);
        frame(size, at, true);
        return frame(size, at, false);
    }
};

TEST_F(LauncherPageTest, TheLandscapePageSitsWhereItsLayoutSays) {
    const ImVec2 window(960, 600);
    // Cover 300 x 400 at the inner left edge (40, 96); the column from x 380: PLAY at y 216, 54 high.
    EXPECT_TRUE(click(window, ImVec2(382, 218)).play);
    EXPECT_TRUE(click(window, ImVec2(918, 268)).play);
    LauncherActions onCover = click(window, ImVec2(200, 300));
    EXPECT_FALSE(onCover.play || onCover.openAdvanced || onCover.exit);
    EXPECT_FALSE(click(window, ImVec2(378, 240)).play); // left of the column
    // The three cards side by side, 172 wide, 12 apart, below PLAY.
    EXPECT_TRUE(click(window, ImVec2(390, 340)).openAdvanced);
    EXPECT_TRUE(click(window, ImVec2(570, 340)).openControls);
    EXPECT_TRUE(click(window, ImVec2(910, 340)).openAudio);
    // The bar 20 above the bottom: Exit at its right end, inside the 12-pixel padding.
    EXPECT_TRUE(click(window, ImVec2(905, 555)).exit);
    EXPECT_FALSE(click(window, ImVec2(912, 555)).exit);
}

TEST_F(LauncherPageTest, ThePortraitPageIsOneColumn) {
    const ImVec2 window(480, 900);
    LauncherActions none = click(window, ImVec2(10, 450)); // left of the 440-wide column
    EXPECT_FALSE(none.play || none.openAdvanced);
    // Stacked cards take the column's whole width.
    bool advanced = false, controls = false, audio = false;
    for (float y = 400; y < 900; y += 4) {
        LauncherActions actions = click(window, ImVec2(450, y));
        advanced |= actions.openAdvanced;
        controls |= actions.openControls;
        audio |= actions.openAudio;
    }
    EXPECT_TRUE(advanced && controls && audio);
}

TEST_F(LauncherPageTest, AFingerDragScrollsThePageInItsRegion) {
    // The smallest window: the portrait page is taller than it.
    const ImVec2 window(400, 520);
    touch = true;
    setTouchPointer(true);
    frame(window, ImVec2(200, 400), false);
    frame(window, ImVec2(200, 400), false);
    ImGuiWindow* region = nullptr;
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string(w->Name).find("##launcherContent") != std::string::npos)
            region = w;
    ASSERT_NE(region, nullptr);
    ASSERT_GT(region->ScrollMax.y, 40.0f);
    EXPECT_EQ(region->Scroll.y, 0.0f);
    // The finger goes down and moves up 120 pixels in steps.
    frame(window, ImVec2(200, 400), true);
    for (float y = 390; y >= 280; y -= 10)
        frame(window, ImVec2(200, y), true);
    frame(window, ImVec2(200, 280), false);
    setTouchPointer(false);
    EXPECT_GT(region->Scroll.y, 60.0f);
}

TEST_F(LauncherPageTest, AShortenedCardShowsItsWholeTextsUnderThePointer) {
    // 700 wide: cards 85 wide, too narrow for "Keyboard and controller" in the 13-pixel test font.
    const ImVec2 narrow(700, 600);
    frame(narrow, ImVec2(520, 340), false);
    frame(narrow, ImVec2(520, 340), false);
    EXPECT_NE(shown.find("Controls\nKeyboard and controller"), std::string::npos) << shown;
    frame(narrow, ImVec2(520, 280), false); // above the cards
    EXPECT_EQ(shown.find("Keyboard and controller"), std::string::npos) << shown;
    // 960 wide: the first card's texts fit, and pointing at it shows nothing more.
    const ImVec2 wide(960, 600);
    frame(wide, ImVec2(450, 340), false);
    frame(wide, ImVec2(450, 340), false);
    EXPECT_EQ(shown.find("Picture and effects"), std::string::npos) << shown;
}

TEST_F(LauncherPageTest, ANarrowColumnPutsTheDefaultsButtonBelowTheLanguageChoice) {
    state.gameLanguages = {{"ENGLISH", "English"}, {"FRANCAIS", "Fran\xc3\xa7" "ais"}};
    state.settings.gamedataLanguage = "ENGLISH";
    state.settings.frameLimit = 30; // the button enabled
    // 960 wide: label, choice and button on one row 20 below the cards (y 397, 19 high).
    EXPECT_TRUE(click(ImVec2(960, 600), ImVec2(800, 406)).restoreDefaults);
    EXPECT_FALSE(click(ImVec2(960, 600), ImVec2(800, 437)).restoreDefaults);
    // 700 wide: what the choice leaves of the 280-wide column is too narrow for the button's
    // label: the button takes the whole width 12 below the choice.
    EXPECT_FALSE(click(ImVec2(700, 600), ImVec2(640, 406)).restoreDefaults);
    EXPECT_TRUE(click(ImVec2(700, 600), ImVec2(385, 437)).restoreDefaults);
    EXPECT_TRUE(click(ImVec2(700, 600), ImVec2(655, 437)).restoreDefaults);
}

TEST_F(LauncherPageTest, WithoutAFolderNothingButTheBarReacts) {
    state.settings.dataFolders[3].clear();
    state.dataFolderValid = false;
    const ImVec2 window(960, 600);
    EXPECT_FALSE(click(window, ImVec2(600, 240)).play);
    EXPECT_FALSE(click(window, ImVec2(390, 340)).openAdvanced);
    EXPECT_TRUE(click(window, ImVec2(905, 555)).exit);
}

} // namespace
