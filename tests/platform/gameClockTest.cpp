#include "platform/platform.h"

#include <gtest/gtest.h>

TEST(GameClock, NestedFreezeThrowsAwayTheTimeSpentFrozen) {
    setGameClock(100);
    freezeGameClock();
    freezeGameClock();
    EXPECT_EQ(getGameClockFreezeDepth(), 2);
    for (int frame = 0; frame < 10; ++frame) { // what the frame step does while frozen
        gameClockTotal += 2;
        gameTimer = gameClockTotal;
    }
    EXPECT_EQ(getGameClock(), 100);
    unfreezeGameClock();
    EXPECT_EQ(gameTimer, 120); // still frozen: the inner unfreeze restores nothing
    unfreezeGameClock();
    EXPECT_EQ(gameTimer, 100);
    EXPECT_EQ(gameClockTotal, 100);
    unfreezeGameClock(); // unmatched: no effect
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    EXPECT_EQ(gameTimer, 100);
}

TEST(GameClock, SetWhileFrozenSurvivesTheUnfreeze) {
    setGameClock(5);
    freezeGameClock();
    setGameClock(40);
    unfreezeGameClock();
    EXPECT_EQ(gameTimer, 40);
    int32_t chrono = 0;
    startChrono(&chrono);
    gameTimer += 7;
    EXPECT_EQ(getElapsedTicks(chrono), 7);
}
