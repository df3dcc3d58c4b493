// Stand-in for the screen shake until it is built (replaced by the front end's shake with its
// per-frame offsets): the state the scripts and the renderer share, the start and the stop; nothing
// shakes.
#include "frontend/frontend.h"

int16_t shakeAmplitude = 0;
float shakeOffsetX = 0.0f;
float shakeOffsetY = 0.0f;

void stopShake() {
    shakeAmplitude = 0;
    shakeOffsetX = shakeOffsetY = 0.0f;
}

void setShakeAmplitude(int amplitude) {
    if (amplitude > 0)
        shakeAmplitude = int16_t(amplitude);
}

void updateShake() {}
