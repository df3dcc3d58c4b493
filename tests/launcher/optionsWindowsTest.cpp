// The launcher's option windows: the integer-picture sums as tables, the texture pack's effect on
// custom backgrounds, and UI frames of the advanced popup, the audio and the controls window in a UI
// context of the test's own (no renderer), with the launcher log read back.
#include "launcher/integerPicture.h"
#include "launcher/launcherPopups.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/optionsWindows.h"
#include "launcher/texturePack.h"

#include "gameFolderFixture.h"
#include "launcherTestKit.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// ---- Integer picture ----

TEST(IntegerPicture, TheScalesOfferedForAnAspectAndADesktop) {
    struct Case {
        int aspect, desktopWidth, desktopHeight;
        std::vector<int> scales;
    };
    const Case cases[] = {
        // 4:3 on 1920 x 1080: 1 to 4 fail the 4:3 test, 6 and above do not fit 1080 pixels.
        {0, 1920, 1080, {0, -1, 5}},
        // 16:10 on 2560 x 1440: 7 x 200 = 1400 fits, 8 x 200 does not.
        {1, 2560, 1440, {0, -1, 1, 2, 3, 4, 5, 6, 7}},
        // No desktop size: only the 4:3 test leaves scales out (1 to 4 and 9).
        {0, 0, 0, {0, -1, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        // Stretched on 1280 x 800: every scale up to the height.
        {2, 1280, 800, {0, -1, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(integerScaleChoices(c.aspect, c.desktopWidth, c.desktopHeight), c.scales)
            << c.aspect << " " << c.desktopWidth << " x " << c.desktopHeight;
    EXPECT_EQ(formatIntegerScale(5, 0, 0), "1280 \u00d7 1000");
    EXPECT_EQ(formatIntegerScale(1, 0, 0), "320 \u00d7 200"); // the width factor is at least 1
    EXPECT_EQ(formatIntegerScale(-1, 1, 0), "Automatic");
    EXPECT_EQ(formatIntegerScale(0, 1, 0), "Off");
}

TEST(IntegerPicture, ThePictureAndThe3DSizeOfTheSettings) {
    struct Case {
        int scale, resolution, aspect, desktopWidth, desktopHeight;
        IntegerPicture picture; // full width and height, then the 3D size
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        // Scale 6 in 16:10 on 3840 x 2400: 1, 2 and 3 divide 6, 4 and 5 do not.
        {6, 0, 1, 3840, 2400, {1920, 1200, 1920, 1200}, {0, 3, 2, 1}},
        {6, 5, 1, 3840, 2400, {1920, 1200, 960, 600}, {0, 3, 2, 1}},
        {6, 2, 1, 3840, 2400, {1920, 1200, 640, 400}, {0, 3, 2, 1}},
        // Automatic in 4:3 on 1920 x 1080: the largest scale that keeps 4:3 and fits.
        {-1, 0, 0, 1920, 1080, {1280, 1000, 1280, 1000}, {0, 1}},
        // Automatic and stretched: the width fills the desktop in steps of 320.
        {-1, 0, 2, 1920, 1080, {1920, 1000, 1920, 1000}, {0, 1}},
        // A chosen scale above what fits is lowered to the desktop.
        {9, 0, 1, 1280, 800, {1280, 800, 1280, 800}, {0, 2, 1}},
        // Zoomed aspects, integer scaling off, no desktop size, a desktop too small: no picture.
        {6, 0, 3, 3840, 2400, {0, 0, 0, 0}, {0, 1}},
        {0, 0, 1, 3840, 2400, {0, 0, 0, 0}, {0, 1}},
        {-1, 0, 1, 0, 0, {0, 0, 0, 0}, {0, 1}},
        {1, 0, 1, 300, 180, {0, 0, 0, 0}, {0, 1}},
        // A 3D resolution without a picture is the original size.
        {0, 3, 0, 1920, 1080, {0, 0, 320, 200}, {0, 1}},
        {6, 2, 4, 3840, 2400, {0, 0, 320, 200}, {0, 1}},
    };
    for (const Case& c : cases) {
        const IntegerPicture p = computeIntegerPicture(c.scale, c.resolution, c.aspect, c.desktopWidth, c.desktopHeight);
        const std::string where = std::to_string(c.scale) + "/" + std::to_string(c.resolution) + " aspect " +
                                  std::to_string(c.aspect) + " on " + std::to_string(c.desktopWidth) + " x " +
                                  std::to_string(c.desktopHeight);
        EXPECT_EQ(p.fullWidth, c.picture.fullWidth) << where;
        EXPECT_EQ(p.fullHeight, c.picture.fullHeight) << where;
        EXPECT_EQ(p.width, c.picture.width) << where;
        EXPECT_EQ(p.height, c.picture.height) << where;
        EXPECT_EQ(integerResolutionValues(p), c.values) << where;
    }
    EXPECT_EQ(formatIntegerResolution(1920, 1200, 0), "1920 \u00d7 1200");
    EXPECT_EQ(formatIntegerResolution(320, 200, 0), "320 \u00d7 200 (original)");
    EXPECT_EQ(formatIntegerResolution(0, 0, 0), "Automatic");
}

TEST(IntegerPicture, ResolutionListsFollowTheAspect) {
    EXPECT_EQ(resolutionChoices(0), (std::vector<int>{0, 320, 640, 800, 1024, 1280, 1440, 1600, 1920}));
    EXPECT_EQ(resolutionChoices(2), resolutionChoices(1));
    EXPECT_EQ(resolutionChoices(4), (std::vector<int>{0, 800, 1280, 1600, 1920, 2560, 3840}));
    EXPECT_EQ(formatResolution(1280, 0, 3), "1280 \u00d7 720");
    EXPECT_EQ(formatResolution(320, 0, 0), "320 \u00d7 200 (original)");
    EXPECT_EQ(formatResolution(1024, 0, 1), "1024 \u00d7 768");
    EXPECT_EQ(formatResolution(0, 7, 0), "Automatic"); // a language outside 0 to 4 reads as English
}

// ---- UI frames ----

class OptionsWindowsTest : public GameFolderTest {
protected:
    std::optional<LauncherUiContext> ui;
    LauncherFonts fonts;
    LauncherLayout layout;
    LauncherState state;

    void SetUp() override {
        GameFolderTest::SetUp();
        ui.emplace();
        fonts = ui->fonts;
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280, 800);
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        for (int key = 0; key < ImGuiKey_COUNT; ++key)
            io.KeyMap[key] = key; // the test presses the UI's own key numbers
        uiLanguageIndex = 0;
        setLauncherDesktopSizeForTests(1920, 1080);
        touch("data/PURSUIT.PAK");
        state.settings.dataFolders[launcherGameKind] = folder("data");
        state.dataFolderValid = true;
    }
    void TearDown() override {
        setLauncherDesktopSizeForTests(0, 0);
        advancedCloseRequest = false;
        ui.reset();
        GameFolderTest::TearDown();
    }

    // One frame of the option windows, after whatever the test adds at the top level.
    template <typename Extra> void frame(Extra extra) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        watchCancelButton();
        extra();
        drawAdvancedPopup(state, fonts, layout);
        drawControlsAndAudioWindows(state, fonts, layout);
        ImGui::Render();
    }
    void frame() {
        frame([] {});
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    void openAdvanced() {
        frame([] { ImGui::OpenPopup("##advancedPopup"); });
        frame();
        ASSERT_TRUE(isAdvancedPopupOpen());
    }
    ImVec2 clickMusicSlider();
    // Activates an item of a window by the keyboard navigation, as Enter on it would.
    void activate(const char* windowName, const char* itemId) {
        ImGuiWindow* window = ImGui::FindWindowByName(windowName);
        ASSERT_NE(window, nullptr) << windowName;
        ImGui::FocusWindow(window);
        ImGui::SetFocusID(ImHashStr(itemId, 0, window->ID), window);
        GImGui->NavDisableHighlight = false;
        ImGuiIO& io = ImGui::GetIO();
        io.NavInputs[ImGuiNavInput_Activate] = 1;
        frame();
        io.NavInputs[ImGuiNavInput_Activate] = 0;
        frame();
    }
};

TEST_F(OptionsWindowsTest, WithoutThePacksAddressTheDownloadButtonIsOffAndSaysWhy) {
    auto shownTexts = [&] { return textsShownInFrame([&] { drawAdvancedPopup(state, fonts, layout); }); };
    setTexturePackSourceForTests({}); // the test build's: no address
    ImGui::GetIO().DisplaySize = ImVec2(960, 3000); // the whole popup in view
    openAdvanced();
    std::string texts = shownTexts();
    EXPECT_NE(texts.find(launcherText(79)), std::string::npos) << texts;
    activate("##advancedPopup", "##texturePack");
    EXPECT_EQ(getTexturePackState(), 0);
    EXPECT_EQ(log().find("Texture pack:"), std::string::npos) << log();

    TexturePackSource source;
    source.address = "https://127.0.0.1:9/pack";
    source.size = 1;
    source.sha256 = std::string(64, 'a');
    setTexturePackSourceForTests(source);
    texts = shownTexts();
    EXPECT_EQ(texts.find(launcherText(79)), std::string::npos) << texts;
    setTexturePackSourceForTests({});
}

TEST_F(OptionsWindowsTest, StretchedWhileWindowedShowsAndKeeps4To3) {
    state.settings.aspect = 2;
    state.settings.fullscreen = false;
    openAdvanced();
    frames(3);
    EXPECT_EQ(state.settings.aspect, 0);
    // In full screen a stretched picture stays as it is.
    state.settings.aspect = 2;
    state.settings.fullscreen = true;
    frames(2);
    EXPECT_EQ(state.settings.aspect, 2);
    // A value outside the list becomes 4:3 as well.
    state.settings.aspect = 9;
    frame();
    EXPECT_EQ(state.settings.aspect, 0);
    EXPECT_EQ(countOf(log(), "Advanced option: aspect="), 0u) << log(); // no pick, nothing logged
}

TEST_F(OptionsWindowsTest, AnUnknownEngineKeyShowsTheFirstEngineAndIsKeptUntilAPick) {
    state.settings.renderer = "auto"; // as the default settings leave it
    openAdvanced();
    frames(2);
    EXPECT_EQ(state.settings.renderer, "auto");
    EXPECT_EQ(findGraphicsEngine("auto"), 0);
    EXPECT_EQ(findGraphicsEngine("d3d11"), 0);
    // Opening the list and taking the engine it offers first stores that engine's key.
    activate("##advancedPopup", "##renderer");
    ImGuiIO& io = ImGui::GetIO();
    io.NavInputs[ImGuiNavInput_Activate] = 1;
    frame();
    io.NavInputs[ImGuiNavInput_Activate] = 0;
    frames(2);
    EXPECT_EQ(state.settings.renderer, graphicsEngines[0].option);
    EXPECT_EQ(countOf(log(), std::string("Advanced option: renderer=") + graphicsEngines[0].option + "\n"), 1u) << log();
}

TEST_F(OptionsWindowsTest, ClosingTheAdvancedPopupWritesTheOptionsFile) {
    const std::string optionsFile = "launcherFiles/UserData/veld_remaster.cfg";
    state.settings.frameLimit = 144;
    openAdvanced();
    EXPECT_FALSE(std::filesystem::exists(folder(optionsFile)));
    activate("##advancedPopup", "##closeAdvanced");
    EXPECT_FALSE(isAdvancedPopupOpen());
    ASSERT_TRUE(std::filesystem::exists(folder(optionsFile)));
    EXPECT_NE(scratch.readText(optionsFile).find("graphics.frameLimit = 144"), std::string::npos);

    // The controller's cancel button closes it the same way.
    state.settings.frameLimit = 30;
    openAdvanced();
    advancedCloseRequest = true;
    frames(2);
    EXPECT_FALSE(isAdvancedPopupOpen());
    EXPECT_FALSE(advancedCloseRequest);
    EXPECT_NE(scratch.readText(optionsFile).find("graphics.frameLimit = 30"), std::string::npos);

    // Without a valid data folder nothing is written anywhere.
    state.dataFolderValid = false;
    state.settings.frameLimit = 120;
    openAdvanced();
    advancedCloseRequest = true;
    frames(2);
    EXPECT_FALSE(isAdvancedPopupOpen());
    EXPECT_NE(scratch.readText(optionsFile).find("graphics.frameLimit = 30"), std::string::npos);
}

// Opens the audio window and clicks its music slider, which is the first thing that takes a click in
// the right part of the window: where the click was taken (x < 0 when nothing took it).
ImVec2 OptionsWindowsTest::clickMusicSlider() {
    requestAudioWindowOpen();
    frames(2);
    ImGuiWindow* audio = ImGui::FindWindowByName("##audioWindow");
    if (!isAudioWindowOpen() || !audio || !audio->Active)
        return ImVec2(-1, -1);
    ImGuiIO& io = ImGui::GetIO();
    const float x = audio->Pos.x + audio->Size.x * 0.8f;
    for (float y = audio->Pos.y; y < audio->Pos.y + audio->Size.y; y += 4) {
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
        if (state.settings.musicVolume != 100)
            return ImVec2(x, y);
    }
    return ImVec2(-1, -1);
}

TEST_F(OptionsWindowsTest, DraggingTheMusicSliderLogsOneLinePerChangedFrame) {
    state.settings.voices = "";
    const ImVec2 slider = clickMusicSlider();
    ASSERT_GE(slider.x, 0) << "no slider took the click";
    const float x = slider.x, sliderY = slider.y;
    ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(state.settings.soundVolume, 100);
    const size_t linesBefore = countOf(log(), "Audio: ");
    EXPECT_EQ(linesBefore, 1u) << log();

    // A drag of 12 frames, the pointer resting in four of them.
    io.MousePos = ImVec2(x, sliderY);
    io.MouseDown[0] = true;
    frame();
    int changedFrames = 0;
    for (int step = 1; step <= 12; ++step) {
        if (step % 3 != 0)
            io.MousePos.x -= 10;
        const int32_t before = state.settings.musicVolume;
        frame();
        changedFrames += state.settings.musicVolume != before ? 1 : 0;
    }
    io.MouseDown[0] = false;
    frame();
    EXPECT_EQ(changedFrames, 8);
    const std::string text = log();
    EXPECT_EQ(countOf(text, "Audio: "), linesBefore + 8) << text;
    const std::string last =
        "Audio: music " + std::to_string(state.settings.musicVolume) + ", voices and effects 100, narrator of the game\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);

    // Escape closes it; a close request too.
    io.KeysDown[ImGuiKey_Escape] = true;
    frame();
    io.KeysDown[ImGuiKey_Escape] = false;
    frame();
    EXPECT_FALSE(isAudioWindowOpen());
    requestAudioWindowOpen();
    frames(2);
    ASSERT_TRUE(isAudioWindowOpen());
    requestAudioWindowClose();
    frames(2);
    EXPECT_FALSE(isAudioWindowOpen());
}

// The narrator's folder name is read from the options file: its line shows all of it, escaped.
TEST_F(OptionsWindowsTest, TheAudioWindowsLineShowsTheWholeNarratorName) {
    state.settings.voices = std::string("N\0M", 3);
    ASSERT_GE(clickMusicSlider().x, 0) << "no slider took the click";
    const std::string line =
        "\nAudio: music " + std::to_string(state.settings.musicVolume) + ", voices and effects 100, narrator N\\x00M\n";
    EXPECT_EQ(countOf(log(), line), 1u) << log();
}

TEST_F(OptionsWindowsTest, AChangeInTheControlsWindowLogsEveryActionsBindings) {
    state.settings.bindings.assign(12, {});
    state.settings.modernStick = false;
    state.settings.voices = "DEUTSCH";
    requestControlsWindowOpen();
    frames(2);
    ASSERT_TRUE(isControlsWindowOpen());
    EXPECT_FALSE(isCapturingLauncherBinding());
    // Its button that restores the game's default controls.
    activate("##controlsWindow", optionsText(67, 0));
    const std::string text = log();
    for (int action = 0; action < 12; ++action) {
        const std::string line = std::string("Controls: ") + controlActionNames[action] + " = " +
                                 formatBindingList(makeDefaultActionBindings(action)) + "\n";
        EXPECT_EQ(countOf(text, line), 1u) << line << text;
        EXPECT_EQ(state.settings.bindings[size_t(action)], makeDefaultActionBindings(action));
    }
    EXPECT_EQ(countOf(text, "Controls: modern left stick on, vibration on\n"), 1u) << text;
    EXPECT_EQ(countOf(text, "Controls: "), 13u) << text;
    EXPECT_EQ(countOf(text, "Audio: "), 0u) << text;

    requestControlsWindowClose();
    frames(2);
    EXPECT_FALSE(isControlsWindowOpen());
}

TEST_F(OptionsWindowsTest, TheControllersCancelButtonClosesTheWindowsOnItsRelease) {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    auto pressAndRelease = [&](const std::function<bool()>& isOpen) {
        for (int i = 0; i < 3; ++i) { // the UI clears its inputs after each frame: held is set again
            io.NavInputs[ImGuiNavInput_Cancel] = 1;
            frame();
        }
        EXPECT_TRUE(isOpen()); // held: nothing yet
        frames(2);
        EXPECT_FALSE(isOpen());
    };
    requestAudioWindowOpen();
    frames(2);
    ASSERT_TRUE(isAudioWindowOpen());
    pressAndRelease(isAudioWindowOpen);

    requestControlsWindowOpen();
    frames(2);
    ASSERT_TRUE(isControlsWindowOpen());
    pressAndRelease(isControlsWindowOpen);

    state.settings.scanlineLevel = 3;
    openAdvanced();
    pressAndRelease(isAdvancedPopupOpen);
    EXPECT_NE(scratch.readText("launcherFiles/UserData/veld_remaster.cfg").find("postprocessing.scanlineLevel = 3"),
              std::string::npos);
}

TEST_F(OptionsWindowsTest, TheDefaultBindingsAreTwelveLists) {
    state.settings.bindings.clear();
    resetBindingsToDefaults(state);
    ASSERT_EQ(state.settings.bindings.size(), 12u);
    for (int action = 0; action < 12; ++action)
        EXPECT_EQ(state.settings.bindings[size_t(action)], makeDefaultActionBindings(action)) << action;
    EXPECT_TRUE(state.settings.bindings[8].empty()); // the map has no default
    // The controls window never opens on missing lists: it takes the defaults.
    state.settings.bindings.clear();
    requestControlsWindowOpen();
    frames(2);
    EXPECT_EQ(state.settings.bindings.size(), 12u);
    requestControlsWindowClose();
    frames(2);
}

TEST_F(OptionsWindowsTest, AFinishedPackDownloadTurnsCustomBackgroundsOnOnce) {
    struct Case {
        std::vector<int32_t> packStates;
        bool customBefore;
        bool customAfter;
        size_t lines;
    };
    const Case cases[] = {
        {{0, 1, 1, 2, 2, 2}, false, true, 1}, // a download that finishes: on, one line
        {{0, 1, 2}, true, true, 0},           // already on: nothing to say
        {{0, 2, 2}, false, false, 0},         // a pack there from the start is not a new one
        {{1, 3, 0, 2}, false, false, 0},      // a failed download, then a pack from elsewhere
        {{1, 2, 1, 2}, false, true, 1},       // on once; turned on already the second time
    };
    for (const Case& c : cases) {
        const size_t before = countOf(log(), "(texture pack installed)");
        int32_t previous = 0;
        bool custom = c.customBefore;
        for (int32_t packState : c.packStates)
            noteTexturePackState(packState, previous, custom);
        EXPECT_EQ(custom, c.customAfter);
        EXPECT_EQ(previous, c.packStates.back());
        EXPECT_EQ(countOf(log(), "Advanced option: customBackgrounds=true (texture pack installed)\n") - before, c.lines);
    }
}

} // namespace
