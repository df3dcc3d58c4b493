// The save reader of the first four games over any bytes, for the game the first byte chooses (its
// layout detection, counts, offsets and indices); a save it accepts is written again in the game's
// own layout and must read back.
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
    const int cvars = cvarCountForGame(game);
    SaveContents contents;
    if (!readSave(data + 1, size - 1, game, cvars, 0, contents))
        return 0;
    const std::vector<uint8_t> again = writeSave(contents, game);
    SaveContents reread;
    if (!readSave(again.data(), again.size(), game, cvars, 0, reread))
        std::abort();
    return 0;
}
