// The spin-off's start routine: its one game, from floor 16 room 1; the run ends with it.
#include "frontend/frontend.h"

#include "frontend/startRoutines.h"

void runPimbGame() {
    messageLineHeight = 16;
    startGame(16, 1, 1);
}
