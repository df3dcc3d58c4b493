// The exports' PNG files: stb_image_write encodes them in memory over zlib's compress2 (faster
// than its own deflate at the same size), then they are written whole.
#include "options/exportTools.h"

#include <zlib.h>

#include <cstdlib>
#include <vector>

namespace {

// The level zlib itself takes by default: near the smallest files at a fraction of level 9's time.
constexpr int exportCompressionLevel = 6;

// stb_image_write's zlib hook: a malloc'd block that it frees, or null.
unsigned char* compressWithZlib(unsigned char* data, int length, int* outLength, int /*quality*/) {
    uLongf packedSize = compressBound(uLong(length));
    auto* packed = static_cast<unsigned char*>(std::malloc(packedSize));
    if (!packed)
        return nullptr;
    if (compress2(packed, &packedSize, data, uLong(length), exportCompressionLevel) != Z_OK) {
        std::free(packed);
        return nullptr;
    }
    *outLength = int(packedSize);
    return packed;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS compressWithZlib
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

bool writePictureScreenPng(const std::string& path, const uint8_t* pixels, int channels) {
    constexpr int width = 320, height = 200;
    std::vector<uint8_t> file;
    file.reserve(size_t(width * height * channels) / 2);
    if (!pixels || !stbi_write_png_to_func(appendBytes, &file, width, height, channels, pixels, width * channels))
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
