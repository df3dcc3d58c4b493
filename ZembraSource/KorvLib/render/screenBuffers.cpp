// The 320 x 200 screens, the palette in use and its faded copies, and the last drawn box.
#include "render/render.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/screenTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Holds the 320 x 200 screens and the palette in use, with the plain memory work on them. Clears
// and fills write screenBuffer and, once allocateAuxScreenBuffer has run, the same pixels of
// auxScreenBuffer. useGamePalette copies a game's palette into currentPalette, converts it there
// and uploads it, while makeFadedPalette writes a dimmed copy elsewhere and records the level.
uint8_t screenBuffer[screenBytes];
uint8_t* auxScreenBuffer = nullptr;
uint8_t* cameraPictureBuffer = nullptr;
uint8_t* secondPictureBuffer = nullptr;
uint8_t* backgroundBuffer = nullptr;
uint8_t currentPalette[768];
uint8_t composeBuffer[screenBytes];
float paletteFadeLevel = 1.0f;
int clipLeft = 0, clipTop = 0, clipRight = 319, clipBottom = 119;
uint8_t* screenSources[2] = {};
uint8_t* screenDestinations[3] = {};
int32_t lastDrawnBox[4] = {0, 0, 0, 0};

constexpr size_t auxScreenBytes = screenBytes + 800;

void allocateAuxScreenBuffer() {
    if (!auxScreenBuffer)
        auxScreenBuffer = static_cast<uint8_t*>(std::calloc(auxScreenBytes, 1));
}

void clearScreenBuffers() {
    std::memset(screenBuffer, 0, screenBytes);
    if (auxScreenBuffer)
        std::memset(auxScreenBuffer, 0, screenBytes);
}

void fillScreenRect(int x1, int y1, int x2, int y2, uint8_t colour) {
    // Both corners are inclusive, hence the + 1 in the widths: x from -5 to 9 is cut to 0 to 9 and
    // writes 10 bytes a row. A rectangle wholly off the screen comes out inverted and must return
    // before its negative width is cast to size_t.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screenWidth - 1);
    y2 = std::min(y2, screenHeight - 1);
    if (x2 < x1 || y2 < y1)
        return;
    for (int y = y1; y <= y2; ++y) {
        std::memset(screenBuffer + y * screenWidth + x1, colour, size_t(x2 - x1 + 1));
        if (auxScreenBuffer)
            std::memset(auxScreenBuffer + y * screenWidth + x1, colour, size_t(x2 - x1 + 1));
    }
}

void setScreenClip(int left, int top, int right, int bottom) {
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
}

void setScreenPointers(uint8_t* source, uint8_t* destination) {
    screenSources[0] = screenSources[1] = source;
    screenDestinations[0] = screenDestinations[1] = screenDestinations[2] = destination;
}

void convertGamePalette(uint8_t* palette) {
    if (gameId != PIMB && gameId != VELD2 && gameId != VELD3)
        return;
    // Read before the loop, because the test looks for the unscaled 0 to 63 values.
    bool secondGameInterface = gameId == VELD2 && palette[3] == 63 && palette[4] == 5 && palette[5] == 42;
    // Scales 0 to 63 up to 0 to 255 in place: 32 becomes 129 and 63 becomes 255. A second run on
    // the same bytes would scale them again, turning that 129 into 255.
    for (int i = 0; i < 768; ++i)
        palette[i] = uint8_t(std::min(palette[i] * 255 / 63, 255)); // bad data above 63 stays white
    if (secondGameInterface)
        std::memcpy(palette + 3, secondGameFixedColours, sizeof secondGameFixedColours);
}

void useGamePalette(const uint8_t* gamePalette) {
    copyPaletteEntries(gamePalette, currentPalette);
    convertGamePalette(currentPalette);
    applyPalette(currentPalette);
}

void makeFadedPalette(const uint8_t* source, uint8_t* destination, int level) {
    // 256, not 255, is full brightness, so the shift by 8 gives the source back unchanged; at
    // level 128 a component of 200 becomes 100.
    level = std::clamp(level, 0, 256);
    paletteFadeLevel = float(level) / 256.0f;
    for (int i = 0; i < 768; ++i)
        destination[i] = uint8_t((source[i] * level) >> 8);
}

void copyPaletteEntries(const uint8_t* source, uint8_t* destination) { std::memcpy(destination, source, 768); }

void copyPaletteBlock(const uint8_t* source, uint8_t* destination) { std::memcpy(destination, source, 768); }

void fillPalette(uint8_t* palette, int r, int g, int b) {
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = uint8_t(2 * r);
        palette[i * 3 + 1] = uint8_t(2 * g);
        palette[i * 3 + 2] = uint8_t(2 * b);
    }
}

void applyPalette(const uint8_t* palette) { uploadPaletteTexture(palette); }
