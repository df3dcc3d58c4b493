// Per-game state of the world that is not loaded from the data: cleared by resetGameState (the
// darkness, its change and the water mode, which frame drawing reads, are declared in world.h).
#pragma once
#include <cstdint>

#include "world/world.h"

extern int32_t musicFadeChrono; // started when the music fades out (the end of a game)
extern int32_t currentAction;   // the value the scripts' ACTION test reads this frame
extern int32_t queuedMusic;     // -1 none

