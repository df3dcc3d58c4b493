// The exports' PNG files: encoded in memory by the program's PNG writer, then written whole.
#include "options/exportTools.h"

#include "data/data.h"

#include <vector>

namespace {

// The level zlib itself takes by default: near the smallest files at a fraction of level 9's time.
constexpr int exportCompressionLevel = 6;

} // namespace

bool writePictureScreenPng(const std::string& path, const uint8_t* pixels, int channels) {
    std::vector<uint8_t> file;
    if (!encodePng(pixels, 320, 200, channels, exportCompressionLevel, file))
        return false;
    return writeExportFile(path, file.data(), file.size());
}

bool writeIndexedPng(const std::string& path, const uint8_t* indices, const uint8_t* palette) {
    if (!indices || !palette)
        return false;
    std::vector<uint8_t> rgb(size_t(exportPictureBytes) * 3);
    for (int p = 0; p < exportPictureBytes; ++p) {
        const uint8_t* colour = palette + size_t(indices[p]) * 3;
        uint8_t* out = &rgb[size_t(p) * 3];
        out[0] = colour[0], out[1] = colour[1], out[2] = colour[2];
    }
    return writePictureScreenPng(path, rgb.data(), 3);
}
