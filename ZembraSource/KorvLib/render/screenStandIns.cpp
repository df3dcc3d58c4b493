/*
 * Global storage and small functions for the screen, with a 320 x 200 picture as the default size.
 * Only the auxiliary buffer is allocated here; the other buffer pointers stay null until something
 * assigns them.
 */
#include "render/screenStandIns.h"

#include <cstdlib>
#include <cstring>

// Weak definitions: the real ones replace them at link time.
#define STAND_IN __attribute__((weak))

STAND_IN uint8_t screenBuffer[64000];
STAND_IN uint8_t* auxScreenBuffer = nullptr;
STAND_IN uint8_t* cameraPictureBuffer = nullptr;
STAND_IN uint8_t* backgroundBuffer = nullptr;
STAND_IN uint8_t currentPalette[768];
STAND_IN float paletteFadeLevel = 1.0f;
STAND_IN uint8_t* screenSources[2];
STAND_IN uint8_t* screenDestinations[3];

STAND_IN void allocateAuxScreenBuffer() {
    // A second call keeps the first buffer and its contents; after a failed allocation the pointer
    // is still null, so the next call tries again.
    if (!auxScreenBuffer)
        auxScreenBuffer = static_cast<uint8_t*>(std::calloc(64800, 1));
}

STAND_IN void setScreenPointers(uint8_t* source, uint8_t* destination) {
    screenSources[0] = screenSources[1] = source;
    screenDestinations[0] = screenDestinations[1] = screenDestinations[2] = destination;
}

STAND_IN void copyPaletteBlock(const uint8_t* source, uint8_t* destination) { std::memcpy(destination, source, 768); }

STAND_IN void convertGamePalette(uint8_t*) {}

STAND_IN GameRenderSize gameRenderSize = {320, 200};
STAND_IN bool zoomedAspect = false;
STAND_IN int32_t viewport[4] = {0, 0, 320, 200};
STAND_IN float screenFadeLevel = 1.0f;
STAND_IN float shakeOffsetX = 0.0f, shakeOffsetY = 0.0f;

// The three outputs stay unwritten.
STAND_IN bool getGlassTargets(uint16_t*, uint16_t*, uint16_t*) { return false; }
