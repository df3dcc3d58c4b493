// The screen shake that scripts switch on: an amplitude kept with the game, and random offsets
// of the picture drawn anew each frame.
#include "frontend/frontend.h"

#include <cstdlib>

int16_t shakeAmplitude = 0;
int32_t shakeStrength = 0;
float shakeOffsetX = 0.0f;
float shakeOffsetY = 0.0f;

void setShakeAmplitude(int amplitude) {
    if (amplitude <= 0)
        return; // scripts stop the shake with stopShake
    shakeAmplitude = int16_t(amplitude);
    shakeStrength = amplitude;
}

void stopShake() {
    shakeAmplitude = 0;
    shakeStrength = 0;
    resetShakeOffsets();
}

void resetShakeOffsets() { shakeOffsetX = shakeOffsetY = 0.0f; }

namespace {
// One offset: ((rand() mod 200) - 100) / 100 x strength x 2, in [-2 strength, 2 strength).
float shakeOffset() { return (float(std::rand() % 200) - 100.0f) / 100.0f * float(shakeStrength) * 2.0f; }
} // namespace

void updateShake() {
    if (shakeStrength < 1) {
        resetShakeOffsets();
        return;
    }
    shakeOffsetX = shakeOffset();
    shakeOffsetY = shakeOffset();
}
