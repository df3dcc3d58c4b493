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
