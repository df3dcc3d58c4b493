#include "platform/platform.h"

#include <chrono>

int32_t gameTimer = 0;
int32_t gameClockTotal = 0;
int32_t frameTicks = 0;

static int freezeDepth = 0;
static int32_t savedClock = 0;

void freezeGameClock() {
    if (freezeDepth++ == 0)
        savedClock = gameClockTotal;
}

void unfreezeGameClock() {
    if (freezeDepth == 0)
        return; // unmatched: keep the clock as it is rather than go negative
    if (--freezeDepth == 0) {
        gameClockTotal = savedClock;
        gameTimer = savedClock;
    }
}

int32_t getGameClock() { return freezeDepth > 0 ? savedClock : gameTimer; }

void setGameClock(int32_t ticks) {
    gameClockTotal = ticks;
    gameTimer = ticks;
    if (freezeDepth > 0)
        savedClock = ticks;
}

int getGameClockFreezeDepth() { return freezeDepth; }

void startChrono(int32_t* chrono) { *chrono = gameTimer; }

int32_t getElapsedTicks(int32_t chrono) { return gameTimer - chrono; }

static uint64_t steadyClockNs() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

uint64_t (*frameClockNs)() = steadyClockNs;

static uint64_t tickBaseNs = 0;
static bool firstTick = true;

uint32_t countFrameTicks(uint64_t nowNs) {
    if (firstTick) {
        tickBaseNs = nowNs;
        firstTick = false;
    }
    // A clock that went backwards (or a base set by another clock) counts as no time at all.
    uint64_t elapsed = nowNs >= tickBaseNs ? nowNs - tickBaseNs : 0;
    uint64_t n = elapsed / tickPeriodNs;
    tickBaseNs += n * tickPeriodNs;
    if (n > maxFrameTicks) {
        tickBaseNs = nowNs; // a long pause: drop the fraction too
        return maxFrameTicks;
    }
    return uint32_t(n);
}

void restartFrameTicks() { firstTick = true; }

uint64_t frameTickBaseNs() { return tickBaseNs; }
