// The floor loaders that read whole archives, for a game chosen by the first byte: the ETAGE
// archive of rooms and cameras, or the room (SAL), camera (CAMSAL, CAM, CAMERA) archives one entry
// each, and the fifth game's lights (Windows-edition camera entries or LGHT files), then entering
// the rooms. An ETAGE archive whose two entries cannot be read ends the program by design, so it
// is loaded only when they can.
#include "fuzzFolder.h"

#include "data/data.h"
#include "world/world.h"
#include "world/floor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size < 1)
        return 0;
    gameId = GameId(data[0] % 5);
    dataFolderPath = fuzzFolder::write(data + 1, size - 1).string() + "/";
    if (gameId != ORVANE && dataFileExists("ETAGE00.PAK")) {
        uint8_t* rooms0 = loadPak("ETAGE00", 0);
        uint8_t* cameras0 = loadPak("ETAGE00", 1);
        const bool readable = rooms0 && cameras0;
        std::free(rooms0);
        std::free(cameras0);
        if (!readable)
            return 0;
    }
    for (Actor& a : actors)
        a.worldObjectIndex = -1;
    loadFloor(0);
    for (int room = 0; room < int(rooms.size()) && room < 16; ++room)
        ChangeSalle(room);
    return 0;
}
