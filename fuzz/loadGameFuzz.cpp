// Loading a save into the game, for one of the first four games chosen by the first byte, over any
// folder (fuzzFolder.h's form) that is both the data folder and the saves folder: the save of slot
// 0 ("SAVE0.OBR") read, checked against the game's world and applied, then slot 1 loaded over it,
// and the third game's language file of the slot. The world's files (OBJETS.OBR, VARS.OBR,
// DEFINES.OBR) and a floor whose entries cannot be read end the program by design, so a load runs
// only when they are there and readable.
#include "fuzzFolder.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "render/render.h"
#include "world/world.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Whether the world a load reads is there: the three files and every floor's entries.
bool worldReadable(const std::filesystem::path& folder) {
    for (const char* name : {"OBJETS.OBR", "VARS.OBR", "DEFINES.OBR"})
        if (!dataFileExists(name))
            return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().stem().string();
        if (name.rfind("ETAGE", 0) != 0)
            continue;
        uint8_t* rooms = loadPak(name.c_str(), 0);
        uint8_t* cameras = loadPak(name.c_str(), 1);
        const bool readable = rooms && cameras;
        std::free(rooms);
        std::free(cameras);
        if (!readable)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size < 1)
        return 0;
    static const bool buffers = [] {
        allocateAuxScreenBuffer();
        allocatePictureBuffers();
        return true;
    }();
    (void)buffers;
    resetFileLayerForTests();
    gameId = GameId(data[0] % 4);
    cvarIdTable = cvarIdTableForGame(gameId);
    CVars.assign(size_t(cvarCountForGame(gameId)), 0);
    const std::filesystem::path& folder = fuzzFolder::write(data + 1, size - 1);
    dataFolderPath = savesFolder = folder.string() + "/";
    if (!worldReadable(folder))
        return 0;
    for (Actor& a : actors)
        a.worldObjectIndex = -1;
    slotLanguageMatches(0);
    loadGame(0);
    loadGame(1);
    resetFileLayerForTests();
    return 0;
}
