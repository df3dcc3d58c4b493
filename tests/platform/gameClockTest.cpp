/*
 * Checks the game clock's freezing, setting and elapsed ticks through the globals gameTimer and
 * gameClockTotal, then the replaceable millisecond source. These globals outlive a test, so each
 * one sets its own start value and matches its freezes.
 */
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
    // Ten steps of 2 took gameTimer from 100 to 120, yet the getter still gives the 100 held since
    // the freeze.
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
    // This must also replace the value kept for the unfreeze, or the timer would return to 5.
    setGameClock(40);
    unfreezeGameClock();
    EXPECT_EQ(gameTimer, 40);
    int32_t chrono = 0;
    startChrono(&chrono);
    gameTimer += 7;
    EXPECT_EQ(getElapsedTicks(chrono), 7);
}

namespace {
uint64_t testMilliseconds = 0;
uint64_t testMillisecondClock() { return testMilliseconds; }
} // namespace

TEST(MillisecondTicks, TheWindowingLibrarysCountOrATestClock) {
    uint64_t (*const windowingClock)() = millisecondClock;
    const uint64_t first = getMillisecondTicks();
    millisecondClock = testMillisecondClock;
    testMilliseconds = 5000000000ull; // past 32 bits, where SDL's older count wrapped
    EXPECT_EQ(getMillisecondTicks(), 5000000000ull);
    // Put back for the check below and for later tests.
    millisecondClock = windowingClock;
    EXPECT_GE(getMillisecondTicks(), first) << "SDL's count never goes back";
}
