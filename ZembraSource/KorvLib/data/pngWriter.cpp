// PNG files as the program writes them (save previews, exports): one IDAT chunk of zlib's deflate
// over rows that each begin with filter type 0, so the writer stays small and its output exact.
#include "data/data.h"

#include <zlib.h>

void writePngChunk(std::vector<uint8_t>& file, const char type[4], const uint8_t* data, size_t length) {
    appendU32be(file, uint32_t(length));
    const uint8_t* typeBytes = reinterpret_cast<const uint8_t*>(type);
    file.insert(file.end(), typeBytes, typeBytes + 4);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, typeBytes, 4);
    if (data && length) {
        file.insert(file.end(), data, data + length);
        crc = crc32(crc, data, uInt(length));
    }
    appendU32be(file, uint32_t(crc));
}

bool encodePng(const uint8_t* pixels, int width, int height, int channels, int level, std::vector<uint8_t>& file) {
    file.clear();
    if (!pixels || width <= 0 || height <= 0 || (channels != 1 && channels != 3))
        return false;
    std::vector<uint8_t> header;
    appendU32be(header, uint32_t(width));
    appendU32be(header, uint32_t(height));
    // 8 bits, grey (0) or RGB (2), deflate, filter method 0, not interlaced
    header.insert(header.end(), {8, uint8_t(channels == 1 ? 0 : 2), 0, 0, 0});

    const size_t rowBytes = size_t(width) * size_t(channels);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), pixels + size_t(y) * rowBytes, pixels + size_t(y + 1) * rowBytes);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), level) != Z_OK)
        return false;

    file.assign(kPngSignature, kPngSignature + 8);
    writePngChunk(file, "IHDR", header.data(), header.size());
    writePngChunk(file, "IDAT", packed.data(), packedSize);
    writePngChunk(file, "IEND", nullptr, 0);
    return true;
}
