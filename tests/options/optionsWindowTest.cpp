// The options window driven through the UI's input record: its scale and width on every display,
// the row that leads from F1 to a saved options file, the controller's B, and the display rows'
// choices.
#include "options/exportTools.h"
#include "options/options.h"
#include "options/optionsPage.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"

#include "support/dataFolder.h"
#include "support/fixtureTool.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/scratchFolder.h"
#include "uiHarness.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

const char* const pageName = "##advancedOptions";

class OptionsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentDirectory* here = new CurrentDirectory(scratch.path());
        folder.reset(here);
        captureLog(loadOptionsFile); // no file here: the defaults
        setTouchPointer(false);
    }
    void TearDown() override {
        if (isOptionsWindowOpen())
            toggleOptionsWindow();
        captureLog([this] { frame(); }); // the closing steps of a window left open
    }
    void frame(float seconds = 1.0f / 60.0f) { ui.frame(drawOptionsWindow, seconds); }
    // One frame with a gamepad navigation input held, then one with it released.
    void pressNav(ImGuiNavInput input) { ui.pressNav(input, drawOptionsWindow); }
    void pressKey(ImGuiKey key) {
        ImGui::GetIO().KeysDown[key] = true;
        frame();
        ImGui::GetIO().KeysDown[key] = false;
        frame();
    }
    // Puts the navigation on an item of the main page and activates it as the controller's A does.
    void activate(const char* label) {
        ImGuiWindow* page = ImGui::FindWindowByName(pageName);
        ASSERT_NE(page, nullptr);
        UiHarness::focusItem(page, label);
        pressNav(ImGuiNavInput_Activate);
    }
    ScratchFolder scratch;
    std::unique_ptr<CurrentDirectory> folder;
    UiHarness ui{1920, 1080};
};

} // namespace

TEST(OptionsWindowScale, TheScaleAndWidthFollowTheDisplay) {
    const struct {
        float width, height, displayScale;
        float scale, pageWidth;
        bool portrait;
    } cases[] = {
        {1920, 1080, 1, 1.2f, 564, false},
        {1280, 720, 1, 0.8f, 376, false},
        {1080, 1920, 1, 1080.0f / 560.0f, 470.0f * 1080.0f / 560.0f, true},
        {3840, 2160, 2, 2.4f, 470 * 2.4f, false},
        {800, 600, 0.05f, 0.8f, 376, false},  // a display scale of nothing counts as 1
        {400, 300, 1, 0.8f, 376, false},      // the floor, the width within the display
        {7680, 4320, 1, 3.0f, 1410, false},   // the ceiling
    };
    for (const auto& c : cases) {
        const OptionsWindowMetrics m = computeOptionsWindowMetrics(c.width, c.height, c.displayScale);
        EXPECT_FLOAT_EQ(m.scale, c.scale) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(m.pageWidth, std::min(0.94f * c.width, c.pageWidth)) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(m.smallWidth, std::min(0.94f * c.width, 460 * c.scale)) << c.width << " x " << c.height;
        EXPECT_EQ(m.portrait, c.portrait) << c.width << " x " << c.height;
    }
}

TEST_F(OptionsWindow, ThePageIsCentredAtItsWidthAndTheThemeIsPutBack) {
    const float roundingBefore = ImGui::GetStyle().FrameRounding;
    toggleOptionsWindow();
    frame();
    frame();
    ImGuiWindow* page = ImGui::FindWindowByName(pageName);
    ASSERT_NE(page, nullptr);
    EXPECT_FLOAT_EQ(page->Size.x, 564);
    EXPECT_NEAR(page->Pos.x + page->Size.x / 2, 960, 1);
    EXPECT_NEAR(page->Pos.y + page->Size.y / 2, 540, 1);
    EXPECT_LE(page->Size.y, 0.94f * 1080 + 0.5f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().FrameRounding, roundingBefore); // the program's other UI keeps its look
}

// The window takes the display's scale, which the window's pixels per unit do not give on X11: a
// 1280 x 720 window on a 150 % desktop gets 1.2, not the floor of 0.8.
TEST(OptionsWindowScale, ThePageFollowsTheDisplaysScaleNotTheWindowsPixels) {
    ScratchFolder scratch;
    CurrentDirectory here(scratch.path());
    captureLog(loadOptionsFile);
    UiHarness ui(1280, 720); // one pixel per unit, as X11 reports whatever the desktop's scaling
    const WindowView saved = windowView;
    windowView.displayScale = 1.5f; // what the main thread saw of the display
    toggleOptionsWindow();
    ui.frame(drawOptionsWindow);
    ui.frame(drawOptionsWindow);
    ImGuiWindow* page = ImGui::FindWindowByName(pageName);
    ASSERT_NE(page, nullptr);
    EXPECT_FLOAT_EQ(page->Size.x, 470 * 1.2f);
    toggleOptionsWindow();
    captureLog([&ui] { ui.frame(drawOptionsWindow); });
    windowView = saved;
}

TEST_F(OptionsWindow, F1VsyncOffAndEscapeSaveTheFileOnce) {
    ASSERT_TRUE(options.vsync);
    frame();
    EXPECT_FALSE(toggleOptionsWindow()); // F1
    frame();
    frame();
    ASSERT_TRUE(UiHarness::shown(pageName));
    LogCapture log;
    activate(optionsText(4, getUiLanguage()));
    EXPECT_FALSE(options.vsync);
    pressKey(ImGuiKey_Escape);
    frame();
    frame();
    const std::string text = log.text();
    EXPECT_FALSE(isOptionsWindowOpen());
    EXPECT_EQ(countOf(text, "[CFG] Advanced option (F1): vsync=false\n"), 1) << text;
    EXPECT_EQ(countOf(text, "[CFG] Settings saved\n"), 1) << text;
    const std::string read = commandOutput(
        "python3 -c \"import sys\nfor line in open(sys.argv[1], encoding='utf-8'):\n    key, _, value = line.partition('=')\n"
        "    if key.strip() == 'graphics.vsync': print(value.strip())\" " +
        shellQuoted(scratch.file("veld_remaster.cfg")));
    EXPECT_EQ(read, "false\n");
}

TEST_F(OptionsWindow, ClosingByTheOptionsActionSavesOnce) {
    toggleOptionsWindow();
    frame();
    toggleOptionsWindow();
    const std::string log = captureLog([this] {
        frame();
        frame();
        frame();
    });
    EXPECT_EQ(countOf(log, "[CFG] Settings saved\n"), 1) << log;
}

TEST_F(OptionsWindow, BWithADropDownOpenClosesOnlyTheList) {
    toggleOptionsWindow();
    frame();
    frame();
    activate("##framelimit");
    frame();
    ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
    pressNav(ImGuiNavInput_Cancel);
    frame();
    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
    EXPECT_TRUE(isOptionsWindowOpen());
    // Now B closes the window, at its release.
    ImGui::GetIO().NavInputs[ImGuiNavInput_Cancel] = 1.0f;
    frame();
    EXPECT_TRUE(isOptionsWindowOpen());
    ImGui::GetIO().NavInputs[ImGuiNavInput_Cancel] = 0.0f;
    captureLog([this] { frame(); });
    EXPECT_FALSE(isOptionsWindowOpen());
}

TEST_F(OptionsWindow, BLeavesTheTouchEditorFirstAndNothingWhileAKeyIsCaptured) {
    toggleOptionsWindow();
    frame();
    touchEditing = true;
    startTouchEditing();
    const std::string log = captureLog([this] { pressNav(ImGuiNavInput_Cancel); });
    EXPECT_FALSE(touchEditing);
    EXPECT_TRUE(isOptionsWindowOpen());
    EXPECT_EQ(log, "[CFG] Touch controls: edited (opacity 100 %)\n");

    controlsEditor.captureAction = 3; // the controls window waits for a key: B is that key
    frame();
    EXPECT_TRUE(isCapturingBinding());
    pressNav(ImGuiNavInput_Cancel);
    EXPECT_TRUE(isOptionsWindowOpen());
    controlsEditor.captureAction = -1;
    frame();
    EXPECT_FALSE(isCapturingBinding());
}

TEST_F(OptionsWindow, TheAudioWindowTakesThePageAndItsCloseBringsItBack) {
    toggleOptionsWindow();
    frame();
    frame();
    activate(optionsText(84, getUiLanguage()));
    frame();
    EXPECT_TRUE(UiHarness::shown("##audioWindow"));
    EXPECT_FALSE(UiHarness::shown(pageName));
    pressKey(ImGuiKey_Escape);
    EXPECT_FALSE(UiHarness::shown("##audioWindow"));
    EXPECT_TRUE(UiHarness::shown(pageName));
    EXPECT_TRUE(isOptionsWindowOpen());
}

TEST_F(OptionsWindow, AStoredAspectOutsideTheListIsMendedAndStretchedIsKept) {
    options.aspect = 9;
    options.antialiasing = 7;
    toggleOptionsWindow();
    frame();
    EXPECT_EQ(options.aspect, 0);
    EXPECT_EQ(options.antialiasing, 0);
    options.aspect = 2; // stretched, from the file, in a window
    frame();
    EXPECT_EQ(options.aspect, 2);
}

namespace {

// Holds every export at its first file until let go.
class ExportGate {
public:
    ExportGate() {
        setExportStepHookForTests([this] {
            std::unique_lock<std::mutex> lock(mutex);
            opened.wait(lock, [this] { return open; });
        });
    }
    ~ExportGate() {
        letGo();
        waitPaced(std::chrono::seconds(60), [] { return !isExportRunning(); });
        setExportStepHookForTests(nullptr);
    }
    void letGo() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// Whether the last frame drew the navigation's ring colour, at any strength, where the ring's left
// or right side lies beside the rectangle (the row's state text under it has the colour too).
bool ringColourAround(const char* windowName, ImVec2 min, ImVec2 max) {
    const ImGuiWindow* window = ImGui::FindWindowByName(windowName);
    for (const ImDrawVert& v : window->DrawList->VtxBuffer)
        if ((v.col & 0x00ffffff) == 0x0070a0f6 && v.pos.y > min.y + 2 && v.pos.y < max.y - 2 &&
            ((v.pos.x >= min.x - 6 && v.pos.x < min.x - 1) || (v.pos.x > max.x + 1 && v.pos.x <= max.x + 6)))
            return true;
    return false;
}

} // namespace

// An export button pressed from the keyboard or a controller turns itself off while its export
// runs: it shows no focus ring, not even dimmed, and no help however long the focus would have
// rested there, as the focus has moved on to the control below it.
TEST_F(OptionsWindow, TheFocusLeavesAnExportButtonThatItsPressTurnedOff) {
    DataFolder data;
    resetFileLayerForTests();
    const GameId savedGame = gameId;
    gameId = VELD2;
    PakWriter cameras, resources;
    std::vector<uint8_t> picture(64000 + 768);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i % 61);
    cameras.addStored(picture);
    data.writePak("CAMERA00", cameras);
    for (int i = 0; i < 4; ++i)
        resources.addStored(std::vector<uint8_t>(i == 3 ? 768 : 10, 1));
    data.writePak("OBR_RESS", resources);
    data.write("BATL.json", std::string(R"({"frames": 2, "seed": 3})"));
    ASSERT_TRUE(fixtureToolRan("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/sequenceWriter.py") + " sequence " +
                               shellQuoted(data.file("BATL.json")) + " " + shellQuoted(data.file("BATL.PAK")) + " " +
                               shellQuoted(data.file("BATL.bin"))));
    const struct {
        int label;
        int (*state)();
        int below;         // the label of the button under it
        bool belowHasHelp; // which then shows its own help once the focus has rested on it
    } rows[] = {{38, getSequenceExportState, 59, false}, {30, getBackgroundExportState, 35, true}};
    for (const auto& row : rows) {
        const char* label = optionsText(row.label, getUiLanguage());
        SCOPED_TRACE(label);
        ExportGate gate;
        toggleOptionsWindow();
        frame();
        frame();
        ImGuiWindow* page = ImGui::FindWindowByName(pageName);
        ASSERT_NE(page, nullptr);
        UiHarness::focusItem(page, label);
        frame();
        const ImGuiID button = GImGui->NavId;
        // The button's rectangle: the navigation's, relative to where the page's content starts.
        const ImRect rel = page->NavRectRel[0];
        const ImVec2 start = page->DC.CursorStartPos;
        const ImVec2 min(rel.Min.x + start.x, rel.Min.y + start.y), max(rel.Max.x + start.x, rel.Max.y + start.y);
        EXPECT_TRUE(ringColourAround(pageName, min, max)); // the ring of an enabled button

        pressNav(ImGuiNavInput_Activate);
        ASSERT_EQ(row.state(), ExportRunning);
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_NE(GImGui->NavId, button);
        EXPECT_EQ(GImGui->NavId, ImHashStr(optionsText(row.below, getUiLanguage()), 0, page->ID)) << "not moved down";
        EXPECT_FALSE(GImGui->NavDisableHighlight); // the focus still shows, elsewhere
        EXPECT_FALSE(ringColourAround(pageName, min, max)) << "the turned-off button still shows a focus ring";
        frame(5.0f);
        frame(5.0f);
        if (!row.belowHasHelp) {
            EXPECT_FALSE(UiHarness::tooltipShown()) << "help shown for the turned-off button";
        }
        ASSERT_EQ(row.state(), ExportRunning);

        gate.letGo();
        toggleOptionsWindow();
        captureLog([this] { frame(); });
    }
    gameId = savedGame;
    resetFileLayerForTests();
}

// The controls of the rows with a drop-down or a slider stand in one column: in every language,
// with the menu font the window draws with and the help marker of the mouse's layout and of the
// touch screen's (a larger one), no label pushes its control right of the others. Where every
// label fits, the column is 0.4 of the page's width.
TEST(OptionsLayout, EveryLanguagesControlsStandInOneColumn) {
    UiHarness ui(1200, 900); // the reference display: scale 1, the page 470 wide, the audio window 460
    captureLog([] { makeMenuFonts(1.0f, ""); });
    UiHarness::buildAtlas();
    const float pageWidth = 470, audioWidth = 460;
    // The main page's rows (frame limit, aspect, resolution, graphics engine, integer scaling size,
    // 3D resolution, antialiasing; the scanline level indented) and the audio window's sliders.
    const int pageRows[][2] = {{1, 3}, {6, 7}, {15, 16}, {55, 56}, {23, 20}, {24, 25}, {52, 53}};
    const int indentedRow[2] = {46, 47};
    const int sliderRows[][2] = {{85, 86}, {87, 88}};
    const char* const languages[] = {"English", "Spanish", "French", "Italian", "German"};
    for (bool touch : {false, true}) {
        setTouchPointer(touch);
        for (int language = 0; language < optionsLanguageCount; ++language) {
            const std::string where = std::string(languages[language]) + (touch ? ", touch" : ", mouse");
            std::vector<std::pair<std::string, float>> page, audio; // a row's label and where its control starts
            float pageColumn = 0;
            ui.frame([&] {
                applyMenuStyle(1.0f, 1.0f, touch);
                ImGui::PushFont(getMenuFonts().regular);
                const auto controlAt = [](std::vector<std::pair<std::string, float>>& list, const char* label) {
                    list.emplace_back(label, ImGui::GetItemRectMin().x - ImGui::GetWindowPos().x);
                };
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(pageWidth, 0));
                ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
                pageColumn = mainPageControlColumn(pageWidth, language);
                for (const auto& row : pageRows) {
                    beginOptionRow(pageColumn, optionsText(row[0], language), optionsText(row[1], language));
                    ImGui::Button("##control");
                    controlAt(page, optionsText(row[0], language));
                }
                ImGui::Indent();
                beginOptionRow(pageColumn, optionsText(indentedRow[0], language), optionsText(indentedRow[1], language));
                ImGui::Button("##control");
                controlAt(page, optionsText(indentedRow[0], language));
                ImGui::Unindent();
                ImGui::End();
                ImGui::SetNextWindowPos(ImVec2(0, 500));
                ImGui::SetNextWindowSize(ImVec2(audioWidth, 0));
                ImGui::Begin("##audio", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
                const float audioColumn =
                    holdRowLabels(ImGui::GetCursorPosX() + 0.45f * ImGui::GetContentRegionAvail().x, {85, 87}, language);
                for (const auto& row : sliderRows) {
                    int32_t volume = 50;
                    drawSliderRow("##volume", row[0], row[1], volume, language, audioColumn);
                    controlAt(audio, optionsText(row[0], language));
                }
                ImGui::End();
                ImGui::PopFont();
            });
            EXPECT_GE(pageColumn, 0.4f * pageWidth) << where;
            if (language == 0 && !touch) {
                EXPECT_FLOAT_EQ(pageColumn, 0.4f * pageWidth) << where;
            }
            for (const auto* list : {&page, &audio})
                for (const auto& [label, x] : *list)
                    EXPECT_FLOAT_EQ(x, list->front().second) << where << ": \"" << label << "\"";
            EXPECT_GE(audio.front().second, 22 + 0.45f * (audioWidth - 44)) << where;
        }
    }
    setTouchPointer(false);
    forgetMenuFonts();
}

TEST(DisplayRows, ResolutionNames) {
    const struct {
        int width, aspect;
        const char* text;
    } cases[] = {
        {0, 0, "Automatic"},       {-5, 3, "Automatic"},      {1280, 0, "1280 \u00d7 960"},
        {1280, 1, "1280 \u00d7 960"}, {1280, 2, "1280 \u00d7 960"}, {1280, 3, "1280 \u00d7 720"},
        {1280, 4, "1280 \u00d7 720"}, {320, 0, "320 \u00d7 200 (original)"}, {320, 3, "320 \u00d7 180"},
        {1000, 0, "1000 \u00d7 750"}, // a width in neither table is still named
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatResolution(c.width, 0, c.aspect), c.text) << c.width << " " << c.aspect;
    EXPECT_EQ(formatResolution(320, 2, 0), "320 \u00d7 200 (d'origine)");
    EXPECT_EQ(formatResolution(0, 4, 0), "Automatisch");
}

TEST(DisplayRows, IntegerScalingChoices) {
    const struct {
        int aspect, desktopWidth, desktopHeight;
        std::vector<int> choices;
    } cases[] = {
        {0, 1920, 1080, {0, -1, 5}},
        {0, 3840, 2160, {0, -1, 5, 6, 7, 8, 10}},
        {1, 1920, 1080, {0, -1, 1, 2, 3, 4, 5}},
        {0, 0, 0, {0, -1, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(integerScaleChoices(c.aspect, c.desktopWidth, c.desktopHeight), c.choices) << c.aspect << " " << c.desktopHeight;
    EXPECT_EQ(formatIntegerScale(0, 0, 0), "Off");
    EXPECT_EQ(formatIntegerScale(-1, 0, 0), "Automatic");
    EXPECT_EQ(formatIntegerScale(5, 0, 0), "1280 \u00d7 1000");
    EXPECT_EQ(formatIntegerScale(1, 1, 0), "320 \u00d7 200");
    EXPECT_EQ(formatIntegerScale(1, 0, 0), "320 \u00d7 200"); // the width factor is never below 1
    EXPECT_EQ(formatIntegerScale(0, 0, 3), "Disattivato");
}

TEST(DisplayRows, ThreeDResolutionChoices) {
    auto sizes = [](int fullWidth, int fullHeight) {
        std::vector<std::string> texts;
        for (const IntegerResolutionChoice& c : integerResolutionChoices(fullWidth, fullHeight))
            texts.push_back(std::to_string(c.value) + ":" + formatIntegerResolution(c.width, c.height, 0));
        return texts;
    };
    // Aspect 1, automatic, 3840 x 2160: the full size is factor 10.
    EXPECT_EQ(sizes(3200, 2000), (std::vector<std::string>{"0:3200 \u00d7 2000", "5:1600 \u00d7 1000", "2:640 \u00d7 400",
                                                           "1:320 \u00d7 200 (original)"}));
    // Aspect 0: factors 8 and 10 share only 2 and 1.
    EXPECT_EQ(sizes(2560, 2000), (std::vector<std::string>{"0:2560 \u00d7 2000", "2:640 \u00d7 400", "1:320 \u00d7 200 (original)"}));
    // No desktop mode reported.
    EXPECT_EQ(sizes(0, 0), (std::vector<std::string>{"0:Automatic", "1:320 \u00d7 200 (original)"}));
    int width = 0, height = 0;
    integerResolutionSize(2560, 2000, 8, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    integerResolutionSize(0, 0, 4, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
}

TEST(DisplayRows, TheGraphicsEngineListHasOpenGlAlone) {
    ASSERT_EQ(graphicsEngineCount, 1);
    EXPECT_STREQ(graphicsEngines[0].option, "opengl");
    EXPECT_STREQ(graphicsEngines[0].name, "OpenGL");
    for (const char* option : {"opengl", "auto", "d3d11", "", "OpenGL"})
        EXPECT_EQ(findGraphicsEngine(option), 0) << option;
    EXPECT_EQ(findGraphicsEngine(nullptr), 0);
}
