// The frame loop's pace, from the frames' own times: presenting that waits for the display paces
// it; where presenting returns at once (though the renderer says it waits), the loop waits out the
// rest of each refresh itself.
#include "launcher/launcher.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherScreens.h"
#include "support/scratchFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

TEST(FramePacing, TheWaitComesFromWhatTheFramesTake) {
    struct Case {
        const char* name;
        int refreshHz;
        std::vector<double> frameMs; // the frames' own times, in order
        double lastWaitMs;           // the wait after the last of them
    };
    const Case cases[] = {
        {"presenting waits, 60 Hz", 60, {30, 16.7, 16.6, 16.7, 16.7}, 0},
        {"presenting waits, 144 Hz", 144, {6.9, 6.95, 6.9, 6.94}, 0},
        {"presenting waits, one frame back early", 60, {16.7, 16.7, 16.7, 16.7, 16.6, 2.0}, 0},
        {"presenting returns at once, 60 Hz", 60, {1.6, 1.6, 1.6}, 1000.0 / 60 - 1.6},
        {"presenting returns at once, 144 Hz", 144, {1.6, 1.6, 1.6}, 1000.0 / 144 - 1.6},
        {"presenting returns at once, refresh not known", 0, {2.0, 2.0}, 1000.0 / 60 - 2.0},
        {"presenting returns at once, frames of most of a refresh", 60, {13, 13.2, 12.9, 13}, 1000.0 / 60 - 13},
        {"the first frame builds the fonts, the next ones are quick", 60,
         {40, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6, 1.6},
         1000.0 / 60 - 1.6},
        {"the work takes longer than a refresh", 60, {22, 21, 23, 22}, 0},
        {"presenting stops waiting (the window hidden)", 60,
         {16.7, 16.7, 16.7, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5}, 1000.0 / 60 - 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacing pacing;
        double waitMs = -1;
        for (double frameMs : c.frameMs)
            waitMs = framePacingWaitMs(pacing, frameMs, c.refreshHz);
        EXPECT_NEAR(waitMs, c.lastWaitMs, 1e-9);
    }
}

TEST(FramePacing, WhileItsOwnWaitPacesTheLoopItKeepsWaiting) {
    // The loop's wait is not part of a frame's own time: frames of 1.6 ms stay quick frames.
    FramePacing pacing;
    for (int frame = 0; frame < 600; ++frame)
        ASSERT_NEAR(framePacingWaitMs(pacing, 1.6, 60), 1000.0 / 60 - 1.6, 1e-9) << frame;
    // Presenting that starts to wait again takes the loop's wait away within a few frames.
    int waits = 0;
    for (int frame = 0; frame < 30; ++frame)
        waits += framePacingWaitMs(pacing, 16.7, 60) > 0 ? 1 : 0;
    EXPECT_EQ(waits, 0); // a frame of a whole refresh asks for no wait of its own
}

namespace {

// What the frames of a run showed: their number over a stretch of the run, the stretch's length and
// the display's refresh rate.
struct FramesSeen {
    int frames = 0;
    int drawn = 0; // of those frames, the ones drawn and presented
    double milliseconds = 0;
    int refreshHz = 0;
};

// The stretch starts once the loop has found its pace (the first frames build the fonts).
constexpr int settlingFrames = 30, countedFrames = 60;
int framesRun = 0;
Uint64 stretchStart = 0;
FramesSeen seen;

void countFrame(SDL_Renderer* renderer, LauncherState& state, bool drawn) {
    ++framesRun;
    if (framesRun > settlingFrames && drawn)
        ++seen.drawn;
    if (framesRun == settlingFrames) {
        stretchStart = SDL_GetPerformanceCounter();
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(SDL_RenderGetWindow(renderer));
        seen.refreshHz = display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    } else if (framesRun == settlingFrames + countedFrames) {
        seen.frames = countedFrames;
        seen.milliseconds = double(SDL_GetPerformanceCounter() - stretchStart) * 1000.0 / double(SDL_GetPerformanceFrequency());
        state.quitRequested = true;
    }
}

} // namespace

// The whole launcher, idle, on the tests' offscreen driver: its renderer says that presenting waits
// for the display, but presenting returns at once. The loop runs no more frames than the display
// refreshes in the same stretch of the run (a slower machine only runs fewer), and once its picture
// stands, it draws and presents none of them.
TEST(FramePacing, AnIdleLauncherRunsNoMoreFramesThanTheDisplayRefreshesAndPresentsNone) {
    ScratchFolder scratch;
    scratch.write("launcher.cfg", std::string("window.width = 400\nwindow.height = 520\n")); // quick frames
    setLauncherFilesFolderForTests(scratch.path().string());
    framesRun = 0;
    seen = FramesSeen{};
    setLauncherFrameProbe(countFrame);
    char program[] = "ZembraLauncher";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(launcherMain(1, argv), 0) << scratch.readText("launcher.log");
    setLauncherFrameProbe(nullptr);
    setLauncherFilesFolderForTests("");
    ASSERT_EQ(seen.frames, countedFrames);
    const double refreshMs = 1000.0 / (seen.refreshHz > 0 ? seen.refreshHz : 60);
    const double refreshes = seen.milliseconds / refreshMs;
    // A frame or two more than the refreshes (the stretch's ends, the timer's grain), no more.
    EXPECT_LE(seen.frames, refreshes * 1.1 + 2) << seen.frames << " frames in " << seen.milliseconds << " ms, "
                                                << refreshes << " refreshes at " << seen.refreshHz << " Hz";
    EXPECT_EQ(seen.drawn, 0) << "of " << seen.frames << " frames of an idle launcher";
}
