// The renderer's part of the start of a game: the picture buffers, the game font with the fifth
// game's shade table, the frame sprite bank, and the start palette.
#include "render/render.h"

#include "data/data.h"
#include "render/gameFont.h"
#include "render/renderBackend.h"

#include <cstdlib>

uint8_t* frameSpriteBank = nullptr;
int32_t frameSpriteBankSize = 0;

namespace {

constexpr int shadeTableBytes = 16384;

uint8_t* allocatePicture(const char* name) {
    auto* buffer = static_cast<uint8_t*>(std::calloc(pictureBufferBytes, 1));
    if (!buffer)
        fatalFileError(name);
    return buffer;
}

} // namespace

void allocatePictureBuffers() {
    if (!cameraPictureBuffer)
        cameraPictureBuffer = allocatePicture("Aux");
    if (!backgroundBuffer)
        backgroundBuffer = allocatePicture("Aux2");
    if (!secondPictureBuffer)
        secondPictureBuffer = allocatePicture("Aux3");
    setScreenPointers(backgroundBuffer, auxScreenBuffer);
}

void loadGameFont() {
    std::free(gameFont.bytes);
    const int fontEntry = gameId == VELD1 ? 5 : gameId == ORVANE ? 2 : 1;
    gameFont.bytes = loadPakOrExit("OBR_RESS", fontEntry, &gameFont.size);
    if (gameId == ORVANE) {
        const PakEntry shades = loadPakEntry("OBR_RESS", 54);
        if (shades.bytes && shades.size >= shadeTableBytes)
            setShadeTable(shades.bytes);
        std::free(shades.bytes);
    }
    useFont(gameFont, 14);
    setTextSpacing(2, gameId == VELD1 ? 0 : 1);
}

void loadFrameSpriteBank() {
    std::free(frameSpriteBank);
    frameSpriteBank = loadPakOrExit("OBR_RESS", gameId == VELD1 ? 4 : 0, &frameSpriteBankSize);
}

void loadGamePalette() {
    if (!cameraPictureBuffer)
        cameraPictureBuffer = allocatePicture("Aux");
    const int entry = gameId == VELD2 ? 59 : 3;
    // A picture too large for the buffer is refused there and leaves the palette as it was.
    if (!loadPakInto("OBR_RESS", entry, cameraPictureBuffer, pictureBufferBytes))
        return;
    copyPaletteBlock(cameraPictureBuffer, currentPalette);
    if (gameId == VELD2)
        convertGamePalette(currentPalette);
}
