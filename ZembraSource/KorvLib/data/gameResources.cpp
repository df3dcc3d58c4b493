/*
 * Loads what the games need at start (screen buffers, font, frame sprites, sample priorities,
 * constants, texts and caches) and, separately, the start palette. gameId must be set first, since
 * it decides archive entries and cache sizes. Both functions create the camera picture buffer if
 * it is not there yet, so neither depends on the other for it. A repeated load frees the earlier
 * blocks but keeps the picture buffers.
 */
#include "data/gameResources.h"

#include "audio/audio.h"
#include "data/dataFile.h"
#include "data/gameConstants.h"
#include "data/gameDetection.h"
#include "data/hqrCache.h"
#include "data/messageTable.h"
#include "data/pakArchive.h"
#include "world/gameData.h"
#include "render/gameFont.h"
#include "render/renderBackend.h"
#include "render/render.h"

#include <cstdio>
#include <cstdlib>

uint8_t* frameSpriteBank = nullptr;
int32_t frameSpriteBankSize = 0;
uint8_t* samplePriorities = nullptr;
int32_t samplePriorityCount = 0;
bool musicEnabled = true;
std::unique_ptr<HqrCache> listMus;
std::unique_ptr<HqrCache> listSamp;

// Stand-ins until the input code and the pose snapshots are in: no controller is opened and there
// are no snapshots to size.
__attribute__((weak)) void openFirstController() {}
__attribute__((weak)) void resizePoseSnapshots(int) {}

namespace {

constexpr size_t pictureBufferSize = 65068; // a 320 x 200 picture and its palette
constexpr int shadeTableBytes = 16384;

uint8_t* allocatePicture(const char* name) {
    auto* buffer = static_cast<uint8_t*>(std::calloc(pictureBufferSize, 1));
    if (!buffer)
        fatalFileError(name);
    return buffer;
}

} // namespace

void loadGameResources() {
    allocateAuxScreenBuffer();
    // The emulated driver reports whether it started; the music switch follows it.
    musicEnabled = initAdlib() != 0;
    openFirstController();
    if (!cameraPictureBuffer)
        cameraPictureBuffer = allocatePicture("Aux");
    if (!backgroundBuffer)
        backgroundBuffer = allocatePicture("Aux2");
    // Both buffers are passed on here, so they must be allocated before this call.
    setScreenPointers(backgroundBuffer, auxScreenBuffer);
    resizePoseSnapshots(25);

    std::free(gameFont);
    const int fontEntry = gameId == VELD1 ? 5 : gameId == ORVANE ? 2 : 1;
    gameFont = loadPakOrExit("OBR_RESS", fontEntry, &gameFontSize);
    if (gameId == ORVANE) {
        const PakEntry shades = loadPakEntry("OBR_RESS", 54);
        // A missing or short shade table is passed over and does not end the load.
        if (shades.bytes && shades.size >= shadeTableBytes)
            setShadeTable(shades.bytes);
        std::free(shades.bytes);
    }
    useFont(gameFont, 14);
    setTextSpacing(2, gameId == VELD1 ? 0 : 1);

    std::free(frameSpriteBank);
    frameSpriteBank = loadPakOrExit("OBR_RESS", gameId == VELD1 ? 4 : 0, &frameSpriteBankSize);

    std::free(samplePriorities);
    int priorityCount = 0;
    samplePriorities = loadFile("PRIORITY.OBR", &priorityCount);
    samplePriorityCount = priorityCount;

    DataFile defines;
    if (!defines.open("DEFINES.OBR"))
        fatalFileError("DEFINES.OBR");
    std::vector<uint8_t> constants(CVars.size() * 2);
    // Room for two bytes per constant, then cut to the bytes read, so a short file passes on no
    // padding.
    constants.resize(defines.read(constants.data(), constants.size()));
    defines.close();
    setCVarsFromDefines(constants.data(), constants.size());

    loadTextTable();
    // Assigning a new cache destroys the old one with its entries, so pointers obtained from it
    // must no longer be used.
    listMus = createHqrCache("LISTMUS", 110000);
    // An entry must be smaller than the budget: at 64000, one of 63999 bytes is taken and one of
    // 64000 refused.
    listSamp = gameId == ORVANE ? createHqrCache("SAMPLES", 256000) : createHqrCache("LISTSAMP", 64000);
    specialObjectCache = createHqrMemoryCache(10000);
}

// Uses the camera picture buffer as working space, so a picture held there is overwritten.
void loadGamePalette() {
    if (!cameraPictureBuffer)
        cameraPictureBuffer = allocatePicture("Aux");
    const int entry = gameId == VELD2 ? 59 : 3;
    // A picture too large for the buffer is refused there and leaves the palette as it was.
    if (!loadPakInto("OBR_RESS", entry, cameraPictureBuffer, pictureBufferSize))
        return;
    copyPaletteBlock(cameraPictureBuffer, currentPalette);
    if (gameId == VELD2)
        convertGamePalette(currentPalette);
}
