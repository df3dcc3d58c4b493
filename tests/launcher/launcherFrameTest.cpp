// Frames of the launcher in the test program's own process: one window for the whole program (its
// GL driver stays loaded, so the leak check at the end still names what it holds).
#include "launcher/fileCheck.h"
#include "launcher/launcherPopups.h"
#include "launcher/launcherScreens.h"
#include "launcher/optionsWindows.h"
#include "launcherTestKit.h"
#include "support/machinePace.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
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

void takePicture(SDL_Renderer* renderer, LauncherState&, bool drawn) {
    if (drawn)
        lastPicture.taken = readLauncherPixels(renderer, lastPicture.width, lastPicture.height, lastPicture.rgba);
}

// What the window system says when a window that covered this one went away.
void pushExposed(SDL_Window* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

} // namespace

TEST_F(LauncherFrame, AFrameOverTheBackgroundColourIsReadBack) {
    SDL_SetWindowSize(window.window, 960, 600);
    pushExposed(window.window); // drawn even where an earlier test left the same picture
    lastPicture = Picture{};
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

void noteLeftButton(SDL_Renderer*, LauncherState&, bool) { leftButtonDownInFrames.push_back(ImGui::GetIO().MouseDown[0]); }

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

namespace {

std::vector<bool> drawnFrames;
void noteDrawn(SDL_Renderer*, LauncherState&, bool drawn) { drawnFrames.push_back(drawn); }

uint64_t testTicks = 0;
uint64_t readTestTicks() { return testTicks; }

// A files check that runs until it is stopped.
void holdUntilStopped(const std::atomic<bool>& cancel) {
    while (!cancel)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// An idle window draws nothing new: a frame whose picture is the one on the window draws and
// presents nothing. What changes the picture is drawn at once, an animation (a popup's shade
// darkening) in each of its frames, and the window's own events are drawn though the picture is the
// same.
TEST_F(LauncherFrame, OnlyAChangedPictureOrTheWindowsEventsAreDrawn) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    struct Hooks {
        Hooks() {
            setLauncherClockForTests(readTestTicks);
            setLauncherFrameProbe(noteDrawn);
        }
        ~Hooks() {
            setLauncherFrameProbe(nullptr);
            setLauncherClockForTests(nullptr);
            setFileCheckListedHook(nullptr);
            stopFileCheck();
        }
    } hooks;
    // Frames until the picture stands (none drawn in a row of ten), each a few milliseconds apart
    // as the loop's are; how many were drawn, -1 when it did not stand.
    const auto framesUntilStill = [&] {
        int still = 0, drawn = 0;
        PacedLimit limit(std::chrono::seconds(3));
        while (still < 10 && !limit.expired()) {
            drawnFrames.clear();
            runLauncherFrame(state, window);
            SDL_Delay(4);
            still = drawnFrames.at(0) ? 0 : still + 1;
            drawn += drawnFrames.at(0) ? 1 : 0;
        }
        return still == 10 ? drawn : -1;
    };
    const auto drawnOf = [&](int count) {
        drawnFrames.clear();
        frames(count);
        return std::vector<bool>(drawnFrames);
    };
    ASSERT_GE(framesUntilStill(), 0) << "the picture of an idle window did not stand";
    EXPECT_EQ(drawnOf(20), std::vector<bool>(20, false)) << "an idle window";

    pushExposed(window.window);
    EXPECT_EQ(drawnOf(3), (std::vector<bool>{true, false, false})) << "the window exposed";

    state.statusMessage = "The game could not be started";
    EXPECT_EQ(drawnOf(1), std::vector<bool>{true}) << "a status line";
    ASSERT_GE(framesUntilStill(), 0);

    // A files check's popup opens by itself once its delay is past, and its shade darkens over the
    // frames of a few tenths of a second; it closes when the check ends.
    setFileCheckListedHook(holdUntilStopped);
    startFileCheck({}, "");
    state.fileCheckRunning = true;
    state.fileCheckStartTicks = testTicks;
    ASSERT_EQ(framesUntilStill(), 0) << "the check's popup not due yet";
    EXPECT_FALSE(isLauncherPopupOpen("##checkPopup"));
    testTicks += 1000;
    EXPECT_GE(framesUntilStill(), 3) << "the check's popup opening, its shade darkening";
    EXPECT_TRUE(isLauncherPopupOpen("##checkPopup"));
    stopFileCheck();
    EXPECT_GE(framesUntilStill(), 1) << "the check's popup closing (-1: it did not stand)";
    EXPECT_FALSE(isLauncherPopupOpen("##checkPopup"));
    EXPECT_FALSE(state.fileCheckRunning);
    EXPECT_FALSE(state.quitRequested);
}
