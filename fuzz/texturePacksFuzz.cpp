// Texture-pack indexing over any folder of ".texture" ZIP files: the index over all packs, then
// every indexed path listed, looked up and read (stored or inflated).
#include "fuzzFolder.h"

#include "data/data.h"
#include "data/texturePacks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    const std::filesystem::path& folder = fuzzFolder::write(data, size);
    scanTexturePacksIn(folder);
    std::vector<std::string> paths;
    listTexturePackFiles("", paths);
    ByteBuffer bytes;
    for (size_t i = 0; i < paths.size() && i < 64; ++i) {
        int64_t written = 0;
        if (!texturePackHasFile(paths[i], &written) || !findTexturePackFile(paths[i]))
            __builtin_trap(); // a listed path is found
        readTexturePackFile(paths[i], bytes);
    }
    std::filesystem::path empty = folder / "none";
    scanTexturePacksIn(empty); // the index is released before the next input's folder
    return 0;
}
