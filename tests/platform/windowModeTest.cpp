// The window's shape and full-screen state, on SDL's offscreen driver.
#include "platform/displayLayer.h"
#include "data/data.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class WindowMode : public testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no video driver: " << SDL_GetError();
        mainWindow = SDL_CreateWindow("KORV", 0, 0, 1410, 890, 0);
        ASSERT_NE(mainWindow, nullptr) << SDL_GetError();
        saved = options;
    }
    void TearDown() override {
        if (mainWindow)
            SDL_DestroyWindow(mainWindow);
        mainWindow = nullptr;
        options = saved;
        windowFullscreen = false;
    }
    int width() {
        int w = 0, h = 0;
        SDL_GetWindowSize(mainWindow, &w, &h);
        return w;
    }
    Options saved;
};

TEST_F(WindowMode, TheWindowTakesTheShapeOfTheAspectModeOnce) {
    options.aspect = 0;
    applyWindowAspect();
    EXPECT_EQ(width(), 1187); // 890 x 4/3, rounded
    SDL_SetWindowSize(mainWindow, 1000, 890);
    applyWindowAspect(); // same mode, same state: the window is left alone
    EXPECT_EQ(width(), 1000);

    options.aspect = 2; // stretched is not allowed in a window
    std::string log = captureLog([&] { applyWindowAspect(); });
    EXPECT_EQ(options.aspect, 0);
    EXPECT_NE(log.find("[BGFX] Window mode: aspect ratio Stretched becomes 4:3\n"), std::string::npos);

    options.aspect = 1;
    applyWindowAspect();
    EXPECT_EQ(width(), 1424); // 890 x 1.6
}

TEST_F(WindowMode, FullScreenTogglesAndKeepsTheWish) {
    ScratchFolder folder;
    CurrentDirectory inFolder(folder.path()); // the toggle saves the options file here
    loadOptionsFile();
    options.fullscreen = false;
    LogCapture capture;
    toggleFullscreen();
    EXPECT_TRUE(windowFullscreen);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "veld_remaster.cfg"));
    toggleFullscreen();
    capture.text();
    EXPECT_FALSE(windowFullscreen);
    EXPECT_FALSE(options.fullscreen);
}

} // namespace
