// Frames of the launcher in the test program's own process: one window for the whole program (its
// GL driver stays loaded, so the leak check at the end still names what it holds).
#include "launcher/launcherScreens.h"
#include "launcherTestKit.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool taken = false;
};
Picture lastPicture;

void takePicture(SDL_Renderer* renderer, LauncherState&) {
    lastPicture.taken = readLauncherPixels(renderer, lastPicture.width, lastPicture.height, lastPicture.rgba);
}

} // namespace

TEST(LauncherFrame, AFrameOverTheBackgroundColourIsReadBack) {
    LauncherFilesHere here;
    openLauncherLog();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    static LauncherWindow window; // kept for the program's life
    LauncherState state;
    if (!window.window) {
        ASSERT_TRUE(openLauncherWindow(state, window)) << here.log();
    }
    SDL_SetWindowSize(window.window, 960, 600);
    setLauncherFrameProbe(takePicture);
    for (int frame = 0; frame < 2; ++frame)
        runLauncherFrame(state, window);
    setLauncherFrameProbe(nullptr);
    ASSERT_TRUE(lastPicture.taken);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(window.renderer, &width, &height);
    EXPECT_EQ(lastPicture.width, width);
    EXPECT_EQ(lastPicture.height, height);
    ASSERT_EQ(lastPicture.rgba.size(), size_t(width) * size_t(height) * 4);
    // The top-left corner holds the background colour.
    EXPECT_EQ(lastPicture.rgba[0], 14);
    EXPECT_EQ(lastPicture.rgba[1], 10);
    EXPECT_EQ(lastPicture.rgba[2], 16);
    EXPECT_EQ(lastPicture.rgba[3], 255);
    EXPECT_FALSE(state.quitRequested);
}
