// The save drum's reading of a fifth-game slot over any file: the thumbnail and palette come out
// only of a file whose header holds, and the buffers are left alone otherwise.
#include "data/data.h"
#include "fuzzFolder.h"
#include "frontend/frontend.h"
#include "frontend/orvaneSaveLayout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    static const std::string folder = fuzzFolder::ownFolder("saves");
    savesFolder = folder;
    const std::string path = makeSaveFileName(0, ".OBR");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::vector<uint8_t> thumbnail(kOrvaneThumbnailBytes, 0xA5), palette(kOrvanePaletteBytes, 0xA5);
    const bool read = readOrvaneSaveHeader(0, thumbnail.data(), palette.data());
    if (read != checkOrvaneSaveHeader(data, size))
        std::abort();
    if (read && (std::memcmp(thumbnail.data(), data + kOrvaneThumbnailOffset, kOrvaneThumbnailBytes) != 0 ||
                 std::memcmp(palette.data(), data + kOrvaneThumbnailOffset + kOrvaneThumbnailBytes, kOrvanePaletteBytes) != 0))
        std::abort();
    if (!read && (thumbnail != std::vector<uint8_t>(kOrvaneThumbnailBytes, 0xA5) ||
                  palette != std::vector<uint8_t>(kOrvanePaletteBytes, 0xA5)))
        std::abort();
    return 0;
}
