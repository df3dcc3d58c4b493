// The window's shape and full-screen state, on SDL's offscreen driver.
#include "platform/displayLayer.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "support/logCapture.h"
#include "support/missingTools.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class WindowMode : public testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            SKIP_WITHOUT_TOOL() << "no video driver: " << SDL_GetError();
        mainWindow = SDL_CreateWindow("KORV", 0, 0, 1410, 890, 0);
        ASSERT_NE(mainWindow, nullptr) << SDL_GetError();
        saved = displayOptions;
        displayOptions = {};
    }
    void TearDown() override {
        if (mainWindow)
            SDL_DestroyWindow(mainWindow);
        mainWindow = nullptr;
        displayOptions = saved;
        windowFullscreen = false;
    }
    int width() {
        int w = 0, h = 0;
        SDL_GetWindowSize(mainWindow, &w, &h);
        return w;
    }
    DisplayOptions saved;
    int32_t& aspect = displayOptions.aspect;
    bool& fullscreenWish = displayOptions.fullscreen;
};

TEST_F(WindowMode, TheWindowTakesTheShapeOfTheAspectModeOnce) {
    int displayWidth = 0, displayHeight = 0;
    {
        SDL_Rect usable{};
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
        displayWidth = usable.w;
        displayHeight = usable.h;
    }
    ASSERT_GE(displayWidth, 960);
    ASSERT_GE(displayHeight, 600);
    SDL_SetWindowSize(mainWindow, 1410, 600);
    aspect = 0;
    applyWindowAspect();
    EXPECT_EQ(width(), 800); // 600 x 4/3
    SDL_SetWindowSize(mainWindow, 1000, 600);
    applyWindowAspect(); // same mode, same state: the window is left alone
    EXPECT_EQ(width(), 1000);

    aspect = 2; // stretched is not allowed in a window
    std::string log = captureLog([&] { applyWindowAspect(); });
    EXPECT_EQ(aspect, 0);
    EXPECT_NE(log.find("[BGFX] Window mode: aspect ratio Stretched becomes 4:3\n"), std::string::npos);

    aspect = 1;
    applyWindowAspect();
    EXPECT_EQ(width(), 960); // 600 x 1.6

    // Taller than the display: the shape, made smaller until it fits the display's usable area.
    SDL_SetWindowSize(mainWindow, 1000, displayHeight + 122);
    aspect = 0;
    applyWindowAspect();
    int w = 0, h = 0;
    SDL_GetWindowSize(mainWindow, &w, &h);
    EXPECT_LE(w, displayWidth);
    EXPECT_LE(h, displayHeight);
    EXPECT_NEAR(double(w) / h, 4.0 / 3.0, 0.01) << w << "x" << h;
}

TEST_F(WindowMode, FullScreenTogglesAndKeepsTheWish) {
    LogCapture capture;
    toggleFullscreen();
    EXPECT_TRUE(windowFullscreen);
    EXPECT_TRUE(fullscreenWish); // the game thread takes the changed wish back and saves it
    toggleFullscreen();
    capture.text();
    EXPECT_FALSE(windowFullscreen);
    EXPECT_FALSE(fullscreenWish);

    fullscreenWish = true; // the wish already matches the new state: it stays
    toggleFullscreen();
    EXPECT_TRUE(windowFullscreen);
    EXPECT_TRUE(fullscreenWish);
    toggleFullscreen();
}

TEST(VideoDriver, TheOffscreenDriverIsAcceptedOnlyWhenAskedFor) {
    struct Case {
        const char* current;
        const char* requested;
        bool unasked;
    } cases[] = {
        {"offscreen", nullptr, true},           // no display server: the library's silent fall-back
        {"offscreen", "", true},
        {"offscreen", "x11", true},
        {"offscreen", "offscreen", false},      // the tests' way to run without a display
        {"offscreen", "OFFSCREEN", false},
        {"offscreen", "wayland,offscreen", false},
        {"x11", nullptr, false},
        {"wayland", "wayland", false},
        {nullptr, nullptr, false},              // no driver at all: the window fails on its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(choseOffscreenUnasked(c.current, c.requested), c.unasked)
            << (c.current ? c.current : "none") << " for " << (c.requested ? c.requested : "no request");
}

} // namespace
