// The game thread's side of the frame hand-over, driven by a stand-in main thread.
#include "platform/frameHandOver.h"
#include "platform/platform.h"
#include "support/mainSide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t ms = mainSideMs;

class FrameHandOver : public testing::Test {
protected:
    void SetUp() override {
        restartFrameHandOver();
        betweenFramesHook = nullptr;
    }
    void TearDown() override {
        betweenFramesHook = nullptr;
        drawFrameHook = nullptr;
    }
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

int frameSteps = 0;

TEST_F(FrameHandOver, EachFrameStepRunsTheGameProgramsStepOnceTheClockHasMoved) {
    frameSteps = 0;
    betweenFramesHook = [] {
        ++frameSteps;
        EXPECT_EQ(gameTimer, frameSteps); // the clock has already moved
    };
    MainSide main({0, 20 * ms, 40 * ms});
    beginGameFrame();
    waitNextFrame();
    waitNextFrame();
    EXPECT_EQ(frameSteps, 2);
    endGameFrame();
}

std::vector<FrameTurn> turns;
uint32_t noteTurn(FrameTurn turn) {
    turns.push_back(turn);
    return handOverFrame(turn);
}

TEST_F(FrameHandOver, EachTurnOfTheFrameCallsTheGameProgramsFrameOnce) {
    turns.clear();
    drawFrameHook = noteTurn;
    MainSide main({0, 20 * ms, 40 * ms});
    EXPECT_EQ(beginGameFrame(), 0u);
    waitNextFrame();
    EXPECT_EQ(gameTimer, 1); // the ticks the entry returns drive the clock
    waitNextFrame();
    endGameFrame();
    EXPECT_EQ(turns, (std::vector<FrameTurn>{FrameTurn::Open, FrameTurn::Close, FrameTurn::Open, FrameTurn::Close,
                                             FrameTurn::Open, FrameTurn::Close}));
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
