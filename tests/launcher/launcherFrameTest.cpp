// Frames of the launcher in the test program's own process: one window for the whole program (its
// GL driver stays loaded, so the leak check at the end still names what it holds).
#include "launcher/launcherScreens.h"
#include "launcher/optionsWindows.h"
#include "launcherTestKit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The launcher's frames in the one window of the test program, opened by the first test.
class LauncherFrame : public ::testing::Test {
protected:
    void SetUp() override {
        openLauncherLog();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        if (!window.window) {
            ASSERT_TRUE(openLauncherWindow(state, window)) << here.log();
        }
    }
    void frames(int count) {
        for (int frame = 0; frame < count; ++frame)
            runLauncherFrame(state, window);
    }
    LauncherFilesHere here;
    LauncherState state;
    static LauncherWindow window; // kept for the program's life
};
LauncherWindow LauncherFrame::window;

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

TEST_F(LauncherFrame, AFrameOverTheBackgroundColourIsReadBack) {
    SDL_SetWindowSize(window.window, 960, 600);
    setLauncherFrameProbe(takePicture);
    frames(2);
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

namespace {

std::vector<bool> leftButtonDownInFrames;

void noteLeftButton(SDL_Renderer*, LauncherState&) { leftButtonDownInFrames.push_back(ImGui::GetIO().MouseDown[0]); }

void pushInstantPress(uint32_t downType, uint32_t upType, SDL_Scancode key, uint8_t button) {
    for (uint32_t type : {downType, upType}) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
            e.key.keysym.scancode = key;
        } else {
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
        }
        SDL_PushEvent(&e);
    }
}

} // namespace

// Presses let go before the next frame starts (a touchpad's tap, a remote desktop, a quick key) count
// as a press of one frame: Escape closes the open window, a click is down for one frame then up.
TEST_F(LauncherFrame, APressLetGoBetweenTwoFramesCounts) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    requestAudioWindowOpen();
    frames(2);
    ASSERT_TRUE(isAudioWindowOpen());
    pushInstantPress(SDL_KEYDOWN, SDL_KEYUP, SDL_SCANCODE_ESCAPE, 0);
    frames(3);
    EXPECT_FALSE(isAudioWindowOpen());
    EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_ESCAPE));

    leftButtonDownInFrames.clear();
    setLauncherFrameProbe(noteLeftButton);
    pushInstantPress(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_LEFT);
    frames(2);
    setLauncherFrameProbe(nullptr);
    EXPECT_EQ(leftButtonDownInFrames, (std::vector<bool>{true, false}));
    EXPECT_FALSE(state.quitRequested);
}
