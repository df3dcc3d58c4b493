#include "launcher/launcherFonts.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <imgui.h>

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
        {400, 520, 1, 0.8f, 1},   {960, 600, 2, 1.6f, 0},    {3840, 2400, 1, 3.0f, 0},
        {960, 600, 0.05f, 1.0f, 0}, {1920, 1200, 1, 2.0f, 0}, {1000, 630, 1, 1000.0f / 960.0f, 0},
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
