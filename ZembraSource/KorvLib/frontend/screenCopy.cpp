// Copies between the 320 x 200 screens of the front end.
#include "frontend/frontend.h"

#include "render/render.h"

#include <cstring>

void copyScreen(const uint8_t* source, uint8_t* destination) {
    // A null side or a copy onto itself changes nothing; memcpy allows neither.
    if (source && destination && source != destination)
        std::memcpy(destination, source, 320 * 200);
}

void presentScreenPicture() {
    if (auxScreenBuffer)
        uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight);
}

void presentComposedScreens() {
    // Fills composeBuffer first, as the loop below skips zeros and would leave old pixels there.
    if (auxScreenBuffer)
        copyScreen(auxScreenBuffer, composeBuffer);
    else
        std::memset(composeBuffer, 0, screenBytes);
    // Value 0 is see-through: over a picture pixel of 7, 0 keeps 7 and 5 gives 5.
    for (int i = 0; i < screenBytes; ++i)
        if (screenBuffer[i] != 0)
            composeBuffer[i] = screenBuffer[i];
    uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
}
