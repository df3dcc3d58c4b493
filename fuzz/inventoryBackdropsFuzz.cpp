// The inventory backdrops of the second and third games and the third game's map over any
// resource archive: pictures, sprite banks and the map of any size and content. The third game
// ends the program by design when its picture or bank cannot be read, so it runs only when both
// entries are there and long enough.
// Input: [game: even second, odd third][kind][box to restore: x1, y1, x2, y2, one byte each, less 40]
// [folder files, fuzzFolder.h's form; OBR_RESS.PAK is the one read].
#include "fuzzFolder.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "frontend/inventoryBackdrops.h"
#include "frontend/mapScreen.h"
#include "frontend/startRoutines.h"
#include "render/render.h"

#include <cstdlib>
#include <vector>

namespace {

// Whether an entry of the archive is there with at least `minimum` bytes.
bool entryHolds(int entry, int minimum) {
    int size = 0;
    uint8_t* bytes = loadPak("OBR_RESS", entry, &size);
    std::free(bytes);
    return bytes && size >= minimum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size < 6)
        return 0;
    allocateAuxScreenBuffer();
    allocatePictureBuffers();
    gameId = data[0] % 2 ? VELD3 : VELD2;
    cvarIdTable = cvarIdTableForGame(gameId);
    CVars.assign(size_t(cvarCountForGame(gameId)), 0);
    const int kind = int(data[1] % 5) - 1;
    setGameConstant(25, kind);
    const int x1 = data[2] - 40, y1 = data[3] - 40, x2 = data[4] - 40, y2 = data[5] - 40;
    dataFolderPath = fuzzFolder::write(data + 6, size - 6).string() + "/";

    if (gameId == VELD2) {
        veld2InventorySprites = loadPak("OBR_RESS", 18, &veld2InventorySpritesSize);
        loadInventoryPictureVeld2();
        drawInventorySpriteVeld2();
        std::free(veld2InventorySprites);
        veld2InventorySprites = nullptr;
        veld2InventorySpritesSize = 0;
    } else {
        const int shown = kind >= 0 && kind <= 2 ? kind : 0;
        const int picture[3] = {15, 14, 16}, bank[3] = {19, 18, 20};
        if (entryHolds(picture[shown], screenBytes) && entryHolds(bank[shown], 2)) {
            forgetInventorySprites();
            buildDimmedScreen();
            loadInventoryPictureVeld3();
            drawInventorySpritesVeld3();
            restoreDimmedRect(x1, y1, x2, y2);
            drawInventorySpritesVeld3();
            freeDimmedScreen();
        }
        const std::vector<uint8_t> map = readMapPicture();
        if (!map.empty())
            drawMapArrow(x1, y1, screenBuffer);
    }
    return 0;
}
