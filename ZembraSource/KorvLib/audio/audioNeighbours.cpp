// Stand-ins for what the neighbouring subsystems own, until their code is in: each is a weak
// definition that the real one replaces at link time. They hold the neutral start values.
#include "audio/audioNeighbours.h"

#include "audio/audioEngine.h"

#include <cstdio>

#define STAND_IN __attribute__((weak))

STAND_IN int32_t soundOn = 1;

// No voice-over exists yet, so there is nothing to stop.
STAND_IN void stopVoice() {}
