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

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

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

// What the last frame drew of a control: the page window's vertices in its rectangle and the few
// pixels around it (where a focus ring or a glow would go), in drawing order.
struct Drawn {
    std::vector<std::tuple<float, float, ImU32>> vertices;
    bool operator==(const Drawn&) const = default;
};
Drawn drawnAround(ImVec2 min, ImVec2 max) {
    Drawn drawn;
    const ImGuiWindow* page = ImGui::FindWindowByName("##launcher");
    if (!page)
        return drawn;
    for (const ImDrawVert& v : page->DrawList->VtxBuffer)
        if (v.pos.x >= min.x - 5 && v.pos.x <= max.x + 5 && v.pos.y >= min.y - 5 && v.pos.y <= max.y + 5)
            drawn.vertices.emplace_back(v.pos.x, v.pos.y, v.col);
    return drawn;
}
// The first vertex that differs from the one drawn at rest, for the failure's message.
void PrintTo(const Drawn& drawn, std::ostream* out) {
    *out << drawn.vertices.size() << " vertices";
}
std::string firstDifference(const Drawn& shown, const Drawn& atRest) {
    for (size_t i = 0; i < std::min(shown.vertices.size(), atRest.vertices.size()); ++i)
        if (shown.vertices[i] != atRest.vertices[i]) {
            char text[160];
            std::snprintf(text, sizeof text, "vertex %zu at %.1f, %.1f: colour %08x, at rest %08x at %.1f, %.1f", i,
                          std::get<0>(shown.vertices[i]), std::get<1>(shown.vertices[i]), std::get<2>(shown.vertices[i]),
                          std::get<2>(atRest.vertices[i]), std::get<0>(atRest.vertices[i]), std::get<1>(atRest.vertices[i]));
            return text;
        }
    return shown.vertices.size() == atRest.vertices.size() ? "none" : "a different number of vertices";
}

// Where the last frame placed each control.
std::map<std::string, std::pair<ImVec2, ImVec2>> placedControls;
void notePlacedControl(const char* id, ImVec2 min, ImVec2 max) { placedControls[id] = {min, max}; }

// A disabled control looks disabled: under the pointer, pressed, and still holding the focus of the
// click that disabled it, it is drawn as it is away from the pointer.
TEST_F(LauncherPageTest, ADisabledControlDrawsTheSameUnderThePointerAsAwayFromIt) {
    const ImVec2 window(960, 600), away(5, 5);
    setControlProbe(notePlacedControl);
    struct Case {
        const char* name;
        const char* control;
        bool folder; // PLAY and the cards are disabled without a data folder
    };
    const Case cases[] = {{"the default-settings button at the defaults", "##defaults", true},
                          {"PLAY without a folder", "##play", false},
                          {"an option card without a folder", "##card", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.dataFolderValid = c.folder;
        state.settings.frameLimit = 60; // the advanced options at their defaults
        frame(window, away, false);
        frame(window, away, false);
        ASSERT_EQ(placedControls.count(c.control), 1u);
        const auto [min, max] = placedControls[c.control];
        const ImVec2 on((min.x + max.x) / 2, (min.y + max.y) / 2);
        const auto atRest = drawnAround(min, max);
        ASSERT_FALSE(atRest.vertices.empty());
        for (bool down : {false, true, false}) {
            frame(window, on, down);
            const Drawn shown = drawnAround(min, max);
            EXPECT_EQ(shown, atRest) << "pointer on it, button " << (down ? "down" : "up") << ": "
                                     << firstDifference(shown, atRest);
        }
    }
    // The default-settings button clicked while it was enabled: its click restores the defaults, and
    // the button, disabled now, keeps the focus with the pointer still on it.
    state.dataFolderValid = true;
    state.settings.frameLimit = 60;
    frame(window, away, false);
    const auto [min, max] = placedControls["##defaults"];
    const auto atRest = drawnAround(min, max);
    const ImVec2 on((min.x + max.x) / 2, (min.y + max.y) / 2);
    state.settings.frameLimit = 30;
    ASSERT_TRUE(click(window, on).restoreDefaults);
    state.settings.frameLimit = 60;
    for (ImVec2 at : {on, on, away}) {
        frame(window, at, false);
        const Drawn shown = drawnAround(min, max);
        EXPECT_EQ(shown, atRest) << "after the click, pointer at " << at.x << ", " << at.y << ": " << firstDifference(shown, atRest);
    }
    setControlProbe(nullptr);
}

// The default-settings button pressed with the keyboard or a controller, after going down to it:
// it restores the defaults and turns itself off. A disabled control shows no focus ring; the focus
// moves on to the control below it, which shows the ring.
TEST_F(LauncherPageTest, TheFocusMovesOnFromAButtonThatItsOwnPressDisabled) {
    const ImVec2 window(960, 600), away(5, 5);
    struct Case {
        const char* name;
        std::function<void(bool)> down, press; // held in one frame, let go in the next
    };
    const Case cases[] = {
        {"keyboard", [](bool held) { ImGui::GetIO().KeysDown[ImGuiKey_DownArrow] = held; },
         [](bool held) { ImGui::GetIO().KeysDown[ImGuiKey_Enter] = held; }},
        {"controller", [](bool held) { ImGui::GetIO().NavInputs[ImGuiNavInput_DpadDown] = held ? 1.0f : 0.0f; },
         [](bool held) { ImGui::GetIO().NavInputs[ImGuiNavInput_Activate] = held ? 1.0f : 0.0f; }},
    };
    setControlProbe(notePlacedControl);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.reset(); // a fresh UI: no focus yet
        ui.emplace();
        fonts = ui->fonts;
        ImGuiIO& io = ImGui::GetIO();
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
        io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
        for (int key = 0; key < ImGuiKey_COUNT; ++key)
            io.KeyMap[key] = key; // the test presses the UI's own key numbers
        placedControls.clear();
        state.settings.frameLimit = 30; // changed from the defaults: the button is enabled
        frame(window, away, false);
        frame(window, away, false);
        const ImGuiID defaults = ImGui::FindWindowByName("##launcher")->GetID("##defaults");
        int downs = 0;
        for (; downs < 20 && GImGui->NavId != defaults; ++downs)
            for (bool held : {true, false}) {
                c.down(held);
                frame(window, away, false);
            }
        ASSERT_EQ(GImGui->NavId, defaults) << "not reached going down " << downs << " times";
        LauncherActions pressed;
        for (bool held : {true, false}) {
            c.press(held);
            const LauncherActions actions = frame(window, away, false);
            pressed.restoreDefaults |= actions.restoreDefaults;
        }
        ASSERT_TRUE(pressed.restoreDefaults);
        state.settings.frameLimit = 60; // restored: the button is disabled
        for (int i = 0; i < 3; ++i)
            frame(window, away, false);

        const auto [min, max] = placedControls["##defaults"];
        auto ringAround = [](ImVec2 lo, ImVec2 hi) {
            for (const auto& [x, y, colour] : drawnAround(lo, hi).vertices)
                if (colour == colAccentLight && (x < lo.x - 1 || x > hi.x + 1 || y < lo.y - 1 || y > hi.y + 1))
                    return true;
            return false;
        };
        EXPECT_FALSE(ringAround(min, max)) << "the disabled button still shows the focus ring";
        EXPECT_NE(GImGui->NavId, defaults);
        EXPECT_FALSE(GImGui->NavDisableHighlight); // the focus still shows, elsewhere
        std::string ringed;
        for (const auto& [id, rect] : placedControls)
            if (id != "##defaults" && rect.first.y >= max.y && ringAround(rect.first, rect.second))
                ringed = id;
        EXPECT_FALSE(ringed.empty()) << "no control below it shows the focus ring";
    }
    setControlProbe(nullptr);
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
