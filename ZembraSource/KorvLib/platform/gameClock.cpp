#include "platform/gameClock.h"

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

int32_t getGameClock() {
    return freezeDepth > 0 ? savedClock : gameTimer;
}

void setGameClock(int32_t ticks) {
    gameClockTotal = ticks;
    gameTimer = ticks;
    if (freezeDepth > 0)
        savedClock = ticks;
}

int getGameClockFreezeDepth() {
    return freezeDepth;
}

void startChrono(int32_t* chrono) {
    *chrono = gameTimer;
}

int32_t getElapsedTicks(int32_t chrono) {
    return gameTimer - chrono;
}
