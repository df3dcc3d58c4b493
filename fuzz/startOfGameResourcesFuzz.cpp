// The start-of-game resources over any data folder, for a game chosen by the first byte: the game
// constants (DEFINES.OBR), the sample priorities (PRIORITY.OBR), the font with the fifth game's
// shade table and the start palette (OBR_RESS.PAK), and the world's files read whole (OBJETS.OBR,
// VARS.OBR and DEFINES.OBR again). A missing essential file ends the program by design, so each
// loader runs only when its file is there and its entry can be read.
#include "fuzzFolder.h"

#include "audio/audio.h"
#include "data/data.h"
#include "render/render.h"
#include "world/world.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size < 1)
        return 0;
    gameId = GameId(data[0] % 5);
    dataFolderPath = fuzzFolder::write(data + 1, size - 1).string() + "/";
    CVars.assign(size_t(cvarCountForGame(gameId)), 0);
    if (dataFileExists("DEFINES.OBR"))
        loadGameConstants();
    if (dataFileExists("PRIORITY.OBR"))
        loadSamplePriorities();
    const int fontEntry = gameId == VELD1 ? 5 : gameId == ORVANE ? 2 : 1;
    if (uint8_t* font = loadPak("OBR_RESS", fontEntry)) {
        std::free(font);
        loadGameFont();
    }
    loadGamePalette();
    if (dataFileExists("DEFINES.OBR") && dataFileExists("OBJETS.OBR") && dataFileExists("VARS.OBR")) {
        for (Actor& a : actors)
            a.worldObjectIndex = -1;
        loadGameData();
    }
    return 0;
}
