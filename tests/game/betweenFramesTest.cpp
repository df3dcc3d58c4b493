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
// The options window asks to be open at the outer frame step and for one frame of its own loop.
bool optionsOpenForOneFrame() { return ++hookCalls <= 2; }

TEST_F(BetweenFrames, TheOptionsLoopDoesNotStartInsideItself) {
    hookCalls = 0;
    optionsLoopHook = optionsOpenForOneFrame;
    // The outer frame step opens the options loop, whose own frame step must not open it again.
    MainSide main({0, 20 * ms, 40 * ms});
    beginGameFrame();
    waitNextFrame();
    EXPECT_EQ(hookCalls, 3) << "the outer step asks once and the loop twice; its own frame step does not ask";
    EXPECT_FALSE(inOptionsLoop);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    EXPECT_EQ(gameTimer, 1); // the frame inside the options loop cost no game time
    optionsLoopHook = nullptr;
    endGameFrame();
}

} // namespace
