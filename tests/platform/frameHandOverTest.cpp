// The game thread's side of the frame hand-over, driven by a stand-in main thread.
#include "data/gameDetection.h"
#include "data/data.h"
#include "platform/frameHandOver.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t ms = 1000000;
uint64_t fakeNow = 0; // written by the main side before it signals, read by the game side after
uint64_t fakeClock() { return fakeNow; }

// Plays the main thread for a number of frames: sets the clock and the window copy, lets a frame
// start, waits until it is submitted. The times are the clock at each frame start.
class MainSide {
public:
    explicit MainSide(std::vector<uint64_t> times) : times(std::move(times)) {
        thread = std::thread([this] { run(); });
    }
    ~MainSide() { thread.join(); }

private:
    void run() {
        for (size_t i = 0; i < times.size(); ++i) {
            fakeNow = times[i];
            windowView.pixelWidth = int(1000 + i);
            frameReadySemaphore->release();
            frameDoneSemaphore->acquire();
        }
    }
    std::vector<uint64_t> times;
    std::thread thread;
};

class FrameHandOver : public testing::Test {
protected:
    void SetUp() override {
        createFrameSemaphores();
        frameClockNs = fakeClock;
        restartFrameTicks();
        options.frameLimit = 0;
        setGameClock(0);
        gameId = VELD1;
        optionsLoopHook = nullptr;
    }
    void TearDown() override { optionsLoopHook = nullptr; }
};

TEST_F(FrameHandOver, TicksOfEachFrameDriveTheGameClock) {
    // Frame starts at 0, 40 ms, 20 s later, and one period after that.
    MainSide main({0, 40 * ms, 20040 * ms, 20040 * ms + 16666666, 20040 * ms + 16666666 + 60 * ms});
    EXPECT_EQ(beginGameFrame(), 0u);
    EXPECT_EQ(windowView.pixelWidth, 1000); // the main thread's copy is seen once the frame starts
    waitNextFrame();
    EXPECT_EQ(frameTicks, 2);
    EXPECT_EQ(gameTimer, 2);
    EXPECT_EQ(windowView.pixelWidth, 1001);
    waitNextFrame();
    EXPECT_EQ(frameTicks, 15); // a long pause counts 15 and restarts the base
    waitNextFrame();
    EXPECT_EQ(frameTicks, 1);
    EXPECT_EQ(gameTimer, 18);

    freezeGameClock(); // a frozen clock does not move over the frame
    waitNextFrame();
    EXPECT_EQ(frameTicks, 3);
    EXPECT_EQ(getGameClock(), 18);
    unfreezeGameClock();
    EXPECT_EQ(gameTimer, 18);
    endGameFrame(); // the main side waits for the last frame's submission
}

int hookCalls = 0;
bool alwaysOpenOptions() {
    ++hookCalls;
    return true;
}

TEST_F(FrameHandOver, TheOptionsLoopDoesNotStartInsideItself) {
    hookCalls = 0;
    optionsLoopHook = alwaysOpenOptions;
    // The outer frame step opens the options loop, whose own frame step must not open it again.
    MainSide main({0, 20 * ms, 40 * ms});
    beginGameFrame();
    waitNextFrame();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_FALSE(inOptionsLoop);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    EXPECT_EQ(gameTimer, 1); // the frame inside the options loop cost no game time
    optionsLoopHook = nullptr;
    endGameFrame();
}

TEST_F(FrameHandOver, ManyFramesKeepExactlyOneInFlight) {
    std::vector<uint64_t> times;
    for (int i = 0; i < 300; ++i)
        times.push_back(uint64_t(i) * 16666666);
    MainSide main(times);
    beginGameFrame();
    for (int i = 1; i < 300; ++i) {
        waitNextFrame();
        ASSERT_EQ(windowView.pixelWidth, 1000 + i);
        ASSERT_EQ(frameTicks, 1);
    }
    EXPECT_EQ(gameTimer, 299);
    endGameFrame();
}

} // namespace
