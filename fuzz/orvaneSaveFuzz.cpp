// The fifth game's save parser over any bytes (the first byte gives the number of constants and
// the size of the game's own table of world objects): its header check, counts, offsets and
// indices; a save it accepts is written again, from the game as the load leaves it, and must read
// back to the same bytes.
#include "frontend/orvaneSaveLayout.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    const int cvars = data[0] % 16;
    const size_t gameObjects = data[0] / 16;
    OrvaneSaveContents contents;
    std::string why;
    if (parseOrvaneSave(data + 1, size - 1, cvars, gameObjects, contents, why) != OrvaneParse::Parsed)
        return 0;
    // The load grows the game's table to the entries stored.
    if (contents.state.worldObjects.size() < gameObjects)
        contents.state.worldObjects.resize(gameObjects);
    const std::vector<uint8_t> again = buildOrvaneSave(contents);
    OrvaneSaveContents reread;
    if (parseOrvaneSave(again.data(), again.size(), cvars, gameObjects, reread, why) != OrvaneParse::Parsed ||
        buildOrvaneSave(reread) != again)
        std::abort();
    return 0;
}
