// The game program's step between frames, run by the frame hand-over: the options window's loop.
#include "data/data.h"
#include "game/game.h"
#include "platform/platform.h"
#include "support/mainSide.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t ms = mainSideMs;

class BetweenFrames : public testing::Test {
protected:
    void SetUp() override {
        restartFrameHandOver();
        gameId = VELD1;
        betweenFramesHook = runBetweenFrames;
        optionsLoopHook = nullptr;
    }
    void TearDown() override {
        optionsLoopHook = nullptr;
        betweenFramesHook = nullptr;
    }
};

int hookCalls = 0;
bool alwaysOpenOptions() {
    ++hookCalls;
    return true;
}

TEST_F(BetweenFrames, TheOptionsLoopDoesNotStartInsideItself) {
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

} // namespace
