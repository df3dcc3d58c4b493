// The 60 Hz game clock as the game reads it, and its freeze around screens that stop play.
#pragma once
#include <cstdint>

extern int32_t gameTimer;      // the clock the game reads: chronos, script timers, cache stamps
extern int32_t gameClockTotal; // running total advanced by the frame step
extern int32_t frameTicks;     // ticks of the last frame, 0..15

// Raises the freeze depth; the outermost freeze saves the clock. Game thread.
void freezeGameClock();
// Lowers the freeze depth; the last unfreeze puts the saved clock back, so frozen time costs nothing.
void unfreezeGameClock();
// The saved value while frozen, else gameTimer.
int32_t getGameClock();
// Sets both counters (and the saved value while frozen).
void setGameClock(int32_t ticks);
// Current freeze depth (0 when the clock runs).
int getGameClockFreezeDepth();
// A chrono is a caller's copy of gameTimer.
void startChrono(int32_t* chrono);
int32_t getElapsedTicks(int32_t chrono);

// Frame ticks: whole 1/60 s periods counted from a moving time base.
constexpr uint64_t tickPeriodNs = 16666666; // not ...667: the rest carries over frame to frame
constexpr uint32_t maxFrameTicks = 15;
// The clock the tick count reads, in nanoseconds; a monotonic clock unless a test puts its own.
extern uint64_t (*frameClockNs)();
// Whole ticks since the previous call (0 on the first, at most 15); a pause of 16 ticks or more
// restarts the base at `nowNs`. Called by beginGameFrame with frameClockNs().
uint32_t countFrameTicks(uint64_t nowNs);
// The next countFrameTicks starts a new base (as at start-up).
void restartFrameTicks();
// Current base of the tick count, in the frame clock's nanoseconds.
uint64_t frameTickBaseNs();
