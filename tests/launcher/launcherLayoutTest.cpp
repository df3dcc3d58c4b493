#include "launcher/launcherFonts.h"

#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/launcherWidgets.h"
#include "launcherTestKit.h"
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

TEST(LauncherWindow, SizeAtStartOnA1024By768UsableArea) {
    struct Case {
        int32_t savedWidth, savedHeight;
        float contentScale;
        int width, height;
    };
    const Case cases[] = {
        {5000, 0, 1.0f, 972, 600},  // 95 % of 1024
        {300, 0, 1.0f, 400, 600},   // the smallest width
        {0, 100, 1.0f, 940, 520},   // the smallest height
        {0, 0, 1.0f, 940, 600},     // the default size
        {0, 0, 0.0f, 940, 600},     // an unknown scale counts as 1
        {0, 0, 1.5f, 972, 729},     // 1410 x 900, then 95 %
        {-5, 5000, 1.0f, 940, 729},
    };
    for (const Case& c : cases) {
        LauncherSettings settings;
        settings.windowWidth = c.savedWidth;
        settings.windowHeight = c.savedHeight;
        int width = 0, height = 0;
        computeLauncherWindowSize(settings, 1024, 768, c.contentScale, width, height);
        EXPECT_EQ(width, c.width) << c.savedWidth << " x " << c.savedHeight << " at " << c.contentScale;
        EXPECT_EQ(height, c.height) << c.savedWidth << " x " << c.savedHeight << " at " << c.contentScale;
    }
    // A usable height below the smallest window: the lower bound wins; a 1920 x 1080 display.
    LauncherSettings settings;
    int width = 0, height = 0;
    computeLauncherWindowSize(settings, 800, 500, 1.0f, width, height);
    EXPECT_EQ(height, 520);
    settings.windowWidth = 5000;
    computeLauncherWindowSize(settings, 1920, 1080, 1.0f, width, height);
    EXPECT_EQ(width, 1824);
}

TEST(LauncherLayout, ScaleAndOrientation) {
    struct Case {
        float width, height, displayScale;
        float scale;
        int portrait;
    };
    const Case cases[] = {
        {960, 600, 1, 1.0f, 0},   {480, 900, 1, 1.0f, 1},    {600, 620, 1, 0.8f, 0},
        {400, 520, 1, 0.8f, 1},   {960, 600, 2, 1.0f, 0},    {3840, 2400, 1, 3.0f, 0},
        {960, 600, 0.05f, 1.0f, 0}, {1920, 1200, 1, 2.0f, 0}, {1000, 630, 1, 1000.0f / 960.0f, 0},
        // The display's scale raises the scale only as far as the window holds the page.
        {1216, 760, 2, 1216.0f / 960.0f, 0}, {1824, 1026, 2.7f, 1.71f, 0}, {1920, 1200, 2, 2.0f, 0},
        {700, 520, 2, 0.8f, 0},   {400, 520, 2, 0.8f, 1},    {700, 520, 0.5f, 700.0f / 960.0f, 0},
    };
    for (const Case& c : cases) {
        const LauncherLayout layout = computeLayout(c.width, c.height, c.displayScale, false);
        EXPECT_FLOAT_EQ(layout.uiScale, c.scale) << c.width << " x " << c.height << " at " << c.displayScale;
        EXPECT_EQ(layout.portrait, c.portrait) << c.width << " x " << c.height;
        EXPECT_EQ(layout.touch, 0);
    }
    EXPECT_EQ(computeLayout(960, 600, 1, true).touch, 1);
}

// A UI context of the test's own, with no renderer: the fonts' atlas is built without a texture.
class LauncherFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = ImGui::GetCurrentContext(); // a launcher window's of an earlier test stays as it is
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().IniFilename = nullptr; // no settings file left behind
        forgetLauncherFontBuild();
    }
    void TearDown() override {
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(previous);
        forgetLauncherFontBuild();
    }
    ImGuiContext* previous = nullptr;
    ImGuiContext* context = nullptr;
};

TEST_F(LauncherFontsTest, TheFiveFontsAtTheScale) {
    const LauncherFonts fonts = buildLauncherFonts(1.5f);
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 5);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ASSERT_NE(pixels, nullptr);
    const float sizes[5] = {21, 24, 30, 48, 18};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(fonts[i], nullptr);
        EXPECT_FLOAT_EQ(fonts[i]->FontSize, sizes[i]) << i;
    }
    // The faces are read: a letter of each font has a shape.
    for (int i = 0; i < 5; ++i) {
        const ImFontGlyph* glyph = fonts[i]->FindGlyphNoFallback('A');
        ASSERT_NE(glyph, nullptr) << i;
        EXPECT_GT(glyph->X1 - glyph->X0, 4.0f) << i;
    }
}

TEST_F(LauncherFontsTest, GrowingSlowlyRebuildsOncePastTenPercent) {
    LauncherFonts fonts;
    int rebuilds = 0;
    std::vector<float> rebuiltAt;
    for (float width = 960; width <= 1100; width += 2) {
        const LauncherLayout layout = computeLayout(width, 700, 1, false);
        if (updateLauncherFonts(layout, fonts)) {
            ++rebuilds;
            rebuiltAt.push_back(layout.uiScale);
        }
    }
    ASSERT_EQ(rebuilds, 2) << "the first build and one past 1.1";
    EXPECT_FLOAT_EQ(rebuiltAt[0], 1.0f);
    EXPECT_GT(rebuiltAt[1], 1.1f);
    EXPECT_LE(rebuiltAt[1], 1.1f + 2.5f / 960.0f);
    // Back down: rebuilt again only below the last build's scale / 1.1.
    EXPECT_FALSE(needsFontRebuild(rebuiltAt[1] / 1.09f, rebuiltAt[1]));
    EXPECT_TRUE(needsFontRebuild(rebuiltAt[1] / 1.11f, rebuiltAt[1]));
    EXPECT_TRUE(needsFontRebuild(1.0f, 0.0f));
}

TEST_F(LauncherFontsTest, TouchChangesTheStyleWithoutRebuildingTheFonts) {
    LauncherFonts fonts;
    ASSERT_TRUE(updateLauncherFonts(computeLayout(960, 600, 1, false), fonts));
    const float mouseScrollbar = ImGui::GetStyle().ScrollbarSize;
    EXPECT_FALSE(updateLauncherFonts(computeLayout(960, 600, 1, true), fonts));
    EXPECT_GT(ImGui::GetStyle().ScrollbarSize, mouseScrollbar);
}

TEST(LauncherTouch, PointerEventsSetTheTouchMode) {
    SDL_Event event{};
    event.type = SDL_FINGERDOWN;
    noteLauncherPointerEvent(event);
    EXPECT_TRUE(isLauncherTouchMode());
    event = SDL_Event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = SDL_TOUCH_MOUSEID; // the mouse SDL makes of a finger
    noteLauncherPointerEvent(event);
    EXPECT_TRUE(isLauncherTouchMode());
    event.motion.which = 0;
    noteLauncherPointerEvent(event);
    EXPECT_FALSE(isLauncherTouchMode());
}

namespace {

struct Placed {
    std::string id;
    ImVec2 min, max;
};
std::vector<Placed> placed;

void notePlaced(const char* id, ImVec2 min, ImVec2 max) { placed.push_back({id, min, max}); }

bool overlap(ImVec2 aMin, ImVec2 aMax, ImVec2 bMin, ImVec2 bMax, float by) {
    return std::min(aMax.x, bMax.x) - std::max(aMin.x, bMin.x) > by && std::min(aMax.y, bMax.y) - std::max(aMin.y, bMin.y) > by;
}

bool inside(ImVec2 min, ImVec2 max, ImVec2 boxMin, ImVec2 boxMax, float by) {
    return min.x >= boxMin.x - by && min.y >= boxMin.y - by && max.x <= boxMax.x + by && max.y <= boxMax.y + by;
}

std::string describe(ImVec2 min, ImVec2 max) {
    return "(" + std::to_string(int(min.x)) + ", " + std::to_string(int(min.y)) + ")-(" + std::to_string(int(max.x)) + ", " +
           std::to_string(int(max.y)) + ")";
}

// Whether glyph b, drawn right after a, is the next letter of a's text: on its line, and no
// further on than a gap of one line's height.
bool followsOn(const DrawnGlyph& a, const DrawnGlyph& b) {
    return a.lineTop == b.lineTop && b.min.x >= a.min.x && b.min.x - a.max.x < b.max.y - b.lineTop;
}

// The text each glyph belongs to, for the messages: glyphs drawn one after the other on one line,
// a space where a gap of a third of the line's height lies between two.
std::vector<std::string> textsOfGlyphs(const std::vector<DrawnGlyph>& glyphs) {
    std::vector<std::string> texts(glyphs.size());
    size_t first = 0;
    std::string text;
    for (size_t i = 0; i <= glyphs.size(); ++i) {
        const bool sameText = i > 0 && i < glyphs.size() && followsOn(glyphs[i - 1], glyphs[i]);
        if (i > 0 && !sameText) {
            for (size_t j = first; j < i; ++j)
                texts[j] = "\"" + text + "\"";
            first = i;
            text.clear();
        }
        if (i == glyphs.size())
            break;
        if (sameText && glyphs[i].min.x - glyphs[i - 1].max.x > 0.2f * (glyphs[i].max.y - glyphs[i].lineTop))
            text += ' ';
        text += glyphs[i].code < 0x80 ? std::string(1, char(glyphs[i].code)) : std::string("?");
    }
    return texts;
}

// Draws the main page in a width x height window and checks it: every control and every text lies
// inside the page and whole, no control or text overlaps another, and a text on a control lies
// whole on it. The page never scrolls sideways; it scrolls down only where that is allowed, and
// then is checked from its top to its bottom.
void checkMainPage(LauncherState& state, int width, int height, const LauncherLayout& layout, const LauncherFonts& fonts,
                   bool mayScroll) {
    ImGuiWindow* region = nullptr;
    const auto frame = [&](float scroll) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(float(width), float(height));
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        if (region)
            ImGui::SetScrollY(region, scroll);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("##launcher", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        LauncherActions actions;
        drawLauncherContent(state, fonts, layout, actions);
        for (ImGuiWindow* w : GImGui->Windows)
            if (std::string(w->Name).find("##launcherContent") != std::string::npos)
                region = w;
        ImGui::End();
        ImGui::Render();
    };
    // Two frames: the region's scrolling range is that of the page drawn in the frame before.
    placed.clear();
    frame(0);
    placed.clear();
    frame(0);
    ASSERT_NE(region, nullptr);
    const std::vector<Placed> controls = placed;
    const float scrollMax = region->ScrollMax.y;
    if (!mayScroll) {
        EXPECT_LE(scrollMax, 0.5f) << "the page scrolls: its bottom is out of the window";
    }
    EXPECT_LE(region->ScrollMax.x, 0.5f) << "the page is wider than the window";

    // The glyphs of the whole page, where they lie with the page at its top: the window shows it
    // half a window further down each time, and each part gives the lines that begin in it.
    std::vector<DrawnGlyph> glyphs;
    const float lastScroll = mayScroll ? std::floor(std::max(scrollMax, 0.0f)) : 0.0f;
    for (float scroll = 0;;) {
        const float next = std::min(scroll + std::floor(float(height) / 2), lastScroll);
        if (scroll > 0)
            frame(scroll);
        const float shown = region->Scroll.y;
        for (DrawnGlyph g : drawnGlyphs()) {
            g.min.y += shown, g.max.y += shown, g.lineTop += shown;
            // From one pixel down: the UI library rounds a place above the window's top towards it.
            if ((scroll == 0 || g.lineTop >= scroll + 1) && (scroll == lastScroll || g.lineTop < next + 1))
                glyphs.push_back(g);
        }
        if (scroll == lastScroll)
            break;
        scroll = next;
    }

    const ImVec2 pageMin{0, 0}, pageMax{region->InnerRect.Max.x, float(height) + std::max(scrollMax, 0.0f)};
    ASSERT_GE(controls.size(), 10u);
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(inside(controls[i].min, controls[i].max, pageMin, pageMax, 0.5f))
            << controls[i].id << " " << describe(controls[i].min, controls[i].max);
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlap(controls[i].min, controls[i].max, controls[j].min, controls[j].max, 0.5f))
                << controls[i].id << " " << describe(controls[i].min, controls[i].max) << " and " << controls[j].id << " "
                << describe(controls[j].min, controls[j].max);
    }
    ASSERT_GE(glyphs.size(), 100u);
    const std::vector<std::string> texts = textsOfGlyphs(glyphs);
    int cut = 0, crossing = 0, overlapping = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const DrawnGlyph& g = glyphs[i];
        if (!inside(g.min, g.max, pageMin, pageMax, 0.5f) && ++cut == 1)
            ADD_FAILURE() << "'" << char(g.code) << "' of " << texts[i] << " out of the page at " << describe(g.min, g.max);
        // A text on a control lies whole on it: a label that runs past its control's edge is cut there.
        for (const Placed& p : controls)
            if (overlap(g.min, g.max, p.min, p.max, 0.0f) && !inside(g.min, g.max, p.min, p.max, 2.0f) && ++crossing == 1)
                ADD_FAILURE() << "'" << char(g.code) << "' of " << texts[i] << " at " << describe(g.min, g.max)
                              << " runs over the edge of " << p.id << " " << describe(p.min, p.max);
        // Letters of one word touch at most (a small font's neighbours may overlap by a pixel);
        // letters of two texts drawn over each other cover each other.
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            if (j == i + 1 && followsOn(g, glyphs[j]))
                continue;
            const DrawnGlyph& h = glyphs[j];
            const float w = std::min(g.max.x, h.max.x) - std::max(g.min.x, h.min.x);
            const float t = std::min(g.max.y, h.max.y) - std::max(g.min.y, h.min.y);
            const float smaller = std::min((g.max.x - g.min.x) * (g.max.y - g.min.y), (h.max.x - h.min.x) * (h.max.y - h.min.y));
            if (w > 0 && t > 0 && w * t > 0.3f * smaller && ++overlapping == 1)
                ADD_FAILURE() << "'" << char(g.code) << "' of " << texts[i] << " " << describe(g.min, g.max) << " and '"
                              << char(h.code) << "' of " << texts[j] << " " << describe(h.min, h.max) << " overlap";
        }
    }
    EXPECT_EQ(cut + crossing + overlapping, 0) << cut << " letters out of the page, " << crossing << " over a control's edge, "
                                               << overlapping << " over others";
}

// A page with every part shown: a valid folder, two game languages, a changed option and the
// status line's debug marker.
LauncherState fullPageState() {
    LauncherState state;
    state.settings.dataFolders[3] = "/games/orvane";
    state.dataFolderValid = true;
    state.settings.debugMode = true; // the status line's marker too
    state.settings.frameLimit = 30;  // the default-settings button enabled
    state.gameLanguages = {{"ENGLISH", "English"}, {"FRANCAIS", "Fran\xc3\xa7" "ais"}};
    state.settings.gamedataLanguage = "ENGLISH";
    return state;
}

// checkMainPage in each interface language; English again after.
void checkMainPageInEveryLanguage(LauncherState& state, int width, int height, const LauncherLayout& layout,
                                  const LauncherFonts& fonts, bool mayScroll) {
    for (int32_t language = 0; language < launcherLanguageCount; ++language) {
        SCOPED_TRACE(std::string("interface in ") + languageCodes[language]);
        uiLanguageIndex = language;
        checkMainPage(state, width, height, layout, fonts, mayScroll);
    }
    uiLanguageIndex = 0;
}

} // namespace

// The main page in the window the launcher opens on common displays, at every desktop scale from
// 100 % to 300 % and at a typing slip's 1500 %, with no stored window size or one an earlier run
// stored: every control and every text lies inside the window and whole, the page needs no
// scrolling, and no control or text overlaps another.
TEST_F(LauncherFontsTest, ThePageFitsItsWindowAtEveryDesktopScale) {
    LauncherState state = fullPageState();
    const struct {
        int width, height;
    } displays[] = {{1280, 800}, {1366, 768}, {1920, 1080}};
    const float desktopScales[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 15.0f};
    const struct {
        int width, height;
    } stored[] = {{0, 0}, {940, 600}, {1216, 760}, {5000, 5000}};
    std::set<std::tuple<int, int, float>> laidOut;
    setControlProbe(notePlaced);
    for (const auto& display : displays)
        for (float desktopScale : desktopScales)
            for (const auto& size : stored) {
                const float displayScale = boundDisplayScale(desktopScale, display.width, display.height);
                state.settings.windowWidth = size.width;
                state.settings.windowHeight = size.height;
                int width = 0, height = 0;
                computeLauncherWindowSize(state.settings, display.width, display.height, displayScale, width, height);
                SCOPED_TRACE(std::to_string(display.width) + " x " + std::to_string(display.height) + " at " +
                             std::to_string(desktopScale) + ", stored " + std::to_string(size.width) + " x " +
                             std::to_string(size.height) + ": window " + std::to_string(width) + " x " + std::to_string(height));
                const LauncherLayout layout = computeLayout(float(width), float(height), displayScale, false);
                if (!laidOut.insert({width, height, layout.uiScale}).second)
                    continue; // the same page in the same window as a case before
                LauncherFonts fonts;
                forgetLauncherFontBuild();
                updateLauncherFonts(layout, fonts);
                checkMainPageInEveryLanguage(state, width, height, layout, fonts, false);
            }
    setControlProbe(nullptr);
}

// Windows narrower or lower than the page, down to the smallest the launcher allows, on displays
// of several scales: the texts that do not fit their place are shortened, and the page scrolls
// down where it is taller than the window, never sideways.
TEST_F(LauncherFontsTest, NarrowWindowsShortenTextsAndScrollThePage) {
    LauncherState state = fullPageState();
    const struct {
        int width, height;
    } windows[] = {{400, 520}, {450, 520}, {496, 520}, {500, 520}, {560, 520}, {640, 520}, {700, 520},
                   {800, 520}, {640, 700}, {500, 900}, {760, 600}, {1000, 1040}, {1280, 1040}};
    const float displayScales[] = {0.75f, 1.0f, 1.5f, 2.0f};
    std::set<std::tuple<int, int, float>> laidOut;
    setControlProbe(notePlaced);
    for (const auto& window : windows)
        for (float displayScale : displayScales) {
            const LauncherLayout layout = computeLayout(float(window.width), float(window.height), displayScale, false);
            SCOPED_TRACE("window " + std::to_string(window.width) + " x " + std::to_string(window.height) + " at display scale " +
                         std::to_string(displayScale) + ": UI scale " + std::to_string(layout.uiScale));
            if (!laidOut.insert({window.width, window.height, layout.uiScale}).second)
                continue;
            LauncherFonts fonts;
            forgetLauncherFontBuild();
            updateLauncherFonts(layout, fonts);
            checkMainPageInEveryLanguage(state, window.width, window.height, layout, fonts, true);
        }
    setControlProbe(nullptr);
}

// A desktop scale larger than the display shows is told in launcher.log, where a launcher started
// from the desktop has its say, not on a standard output nobody reads.
TEST(LauncherLog, ADesktopScaleOutOfRangeIsLogged) {
    LauncherFilesHere files;
    openLauncherLog();
    EXPECT_FLOAT_EQ(boundDisplayScale(13.5f, 1280, 800), 2.0f);
    const std::string log = files.log();
    EXPECT_NE(log.find("\n[SDL] The desktop's scale 13.50 is out of range for a 1280x800 display: 2.00 is used\n"),
              std::string::npos)
        << log;
}
