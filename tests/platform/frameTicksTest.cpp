#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t ms = 1000000;
constexpr uint64_t period = 16666666;

struct TickCase {
    const char* what;
    uint64_t afterBaseNs; // time of the second call, counted from the first
    uint32_t ticks;       // its result
    uint64_t baseMovedBy; // how far the base moved from the first call
};

TEST(FrameTicks, CountWholePeriodsAndCarryTheRest) {
    const TickCase cases[] = {
        {"no time", 0, 0, 0},
        {"just short of a tick", period - 1, 0, 0},
        {"one tick", period, 1, period},
        {"40 ms", 40 * ms, 2, 2 * period},
        {"exactly 15 periods", 15 * period, 15, 15 * period},
        {"exactly 16 periods restarts at now", 16 * period, 15, 16 * period},
        {"20 s restarts at now", 20000 * ms, 15, 20000 * ms},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t start = 5000 * ms;
        restartFrameTicks();
        EXPECT_EQ(countFrameTicks(start), 0u); // the first call sets the base
        EXPECT_EQ(countFrameTicks(start + c.afterBaseNs), c.ticks);
        EXPECT_EQ(frameTickBaseNs() - start, c.baseMovedBy);
    }
}

TEST(FrameTicks, TheRestOfA40MsFrameCountsTowardTheNext) {
    restartFrameTicks();
    countFrameTicks(0);
    EXPECT_EQ(countFrameTicks(40 * ms), 2u);
    EXPECT_EQ(40 * ms - frameTickBaseNs(), 6666668u);
    EXPECT_EQ(countFrameTicks(40 * ms + 9999997), 0u); // one nanosecond short of the next tick
    EXPECT_EQ(countFrameTicks(40 * ms + 9999998), 1u); // and now it is
}

TEST(FrameTicks, AfterALongPauseTheNextFrameCountsFromThePause) {
    restartFrameTicks();
    countFrameTicks(0);
    EXPECT_EQ(countFrameTicks(20000 * ms), 15u);
    EXPECT_EQ(countFrameTicks(20000 * ms + period), 1u);
}

TEST(FrameTicks, AClockThatGoesBackCountsNothing) {
    restartFrameTicks();
    countFrameTicks(100 * ms);
    EXPECT_EQ(countFrameTicks(50 * ms), 0u);
    EXPECT_EQ(countFrameTicks(100 * ms + period), 1u);
}

} // namespace
