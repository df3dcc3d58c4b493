// The save reader of the first four games over any bytes, for the game the first byte chooses (its
// layout detection, counts, offsets and indices) and a game's own table of as many world objects as
// the rest of that byte says; a save it accepts is written again, from the game as the load leaves
// it, in the game's own layout and must read back.
#include "data/data.h"
#include "frontend/saveLayout.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    const int game = data[0] % 4;
    const size_t gameObjects = data[0] / 4;
    const int cvars = cvarCountForGame(game);
    SaveContents contents;
    if (!readSave(data + 1, size - 1, game, cvars, gameObjects, 0, contents))
        return 0;
    // The load grows the game's table to the entries stored (the first game's is cut to them).
    if (game != VELD1 && contents.worldObjects.size() < gameObjects)
        contents.worldObjects.resize(gameObjects);
    const std::vector<uint8_t> again = writeSave(contents, game);
    SaveContents reread;
    if (!readSave(again.data(), again.size(), game, cvars, gameObjects, 0, reread))
        std::abort();
    return 0;
}
