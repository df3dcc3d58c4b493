// Stand-ins for what the music player, the book reader and the front end's screen shake own,
// until their code is in. Each is weak: the real definition replaces it at link time. They hold
// the neutral start values and do nothing.
#include "world/worldNeighbours.h"

#define STAND_IN __attribute__((weak))

STAND_IN void stopMusic() {}
STAND_IN int32_t bookLastSample = -1;

STAND_IN int16_t shakeAmplitude = 0;
STAND_IN float shakeOffset[2] = {0.0f, 0.0f};
STAND_IN int16_t LM_WATER = 0;
STAND_IN void stopShake() {
    shakeAmplitude = 0;
    shakeOffset[0] = shakeOffset[1] = 0.0f;
}

