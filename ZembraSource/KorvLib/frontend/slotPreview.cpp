// The slot screen's preview: a save's PNG file checked, then decoded to RGBA.
#include "frontend/saveSlots.h"
#include "frontend/savePreview.h"

#include "data/data.h"
#include "platform/platform.h"

#include <stb_image.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A preview is at most 320 pixels wide and seldom taller; anything far larger is no preview of ours.
constexpr uint32_t kMaxPreviewSide = 640;
constexpr size_t kMaxPreviewFileBytes = size_t(8) << 20;

bool refuse(std::string* reason, const std::string& why) {
    if (reason)
        *reason = why;
    return false;
}

// Bytes of the filtered rows of a picture (with their filter bytes), interlaced or not.
uint64_t filteredBytes(uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced) {
    struct Pass {
        uint64_t x, y, xStep, yStep;
    };
    static const Pass whole[] = {{0, 0, 1, 1}};
    static const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const Pass& p : interlaced ? std::vector<Pass>(adam7, adam7 + 7) : std::vector<Pass>(whole, whole + 1)) {
        const uint64_t columns = width > p.x ? (width - p.x + p.xStep - 1) / p.xStep : 0;
        const uint64_t rows = height > p.y ? (height - p.y + p.yStep - 1) / p.yStep : 0;
        if (columns && rows)
            total += rows * (1 + (columns * bitsPerPixel + 7) / 8);
    }
    return total;
}

// Whether zlib data inflate whole to at most `limit` bytes (counted, not kept).
bool inflatesWithin(const std::vector<uint8_t>& packed, uint64_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(packed.data());
    z.avail_in = uInt(packed.size());
    uint8_t sink[16384];
    uint64_t produced = 0;
    int result = Z_OK;
    while (result == Z_OK && produced <= limit) {
        z.next_out = sink;
        z.avail_out = sizeof sink;
        result = inflate(&z, Z_NO_FLUSH);
        produced += sizeof sink - z.avail_out;
    }
    inflateEnd(&z);
    return result == Z_STREAM_END && produced <= limit;
}

// The file is a PNG whose chunks all lie inside it with their checksums right, whose header gives
// a preview's size, and whose picture data inflate to no more than that size needs: the decoder
// is then never led to reserve memory for data that are not there.
bool checkPngLayout(const uint8_t* bytes, size_t size, std::string* reason) {
    if (!bytes || size < sizeof kPngSignature || std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0)
        return refuse(reason, "not a PNG file");
    if (size > kMaxPreviewFileBytes)
        return refuse(reason, "a file of " + std::to_string(size) + " bytes");
    EntryReader file(bytes, size);
    file.skip(sizeof kPngSignature);
    uint64_t limit = 0;
    std::vector<uint8_t> packed;
    for (bool header = false, ended = false; !ended;) {
        const uint32_t length = file.u32be();
        const uint8_t* chunk = file.take(4 + size_t(length)); // type and data
        const uint32_t crc = file.u32be();
        if (file.failed)
            return refuse(reason, "a chunk runs past the end of the file");
        if (crc32(crc32(0, nullptr, 0), chunk, uInt(4 + length)) != crc)
            return refuse(reason, "a chunk's checksum is wrong");
        const uint8_t* data = chunk + 4;
        if (!header) {
            if (std::memcmp(chunk, "IHDR", 4) != 0 || length != 13)
                return refuse(reason, "no header chunk first");
            EntryReader ihdr(data, length);
            const uint32_t width = ihdr.u32be(), height = ihdr.u32be();
            const int depth = ihdr.u8(), colourType = ihdr.u8();
            ihdr.skip(2); // compression and filter method
            const bool interlaced = ihdr.u8() != 0;
            const int channels = colourType == 0 || colourType == 3 ? 1
                                 : colourType == 2                  ? 3
                                 : colourType == 4                  ? 2
                                 : colourType == 6                  ? 4
                                                                    : 0;
            if (width == 0 || height == 0 || width > kMaxPreviewSide || height > kMaxPreviewSide)
                return refuse(reason, "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
            if (channels == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
                return refuse(reason, "an unknown pixel format");
            limit = filteredBytes(width, height, uint64_t(channels) * uint64_t(depth), interlaced);
            header = true;
        } else if (std::memcmp(chunk, "IDAT", 4) == 0) {
            packed.insert(packed.end(), data, data + length);
        } else if (std::memcmp(chunk, "IEND", 4) == 0) {
            ended = true;
        }
    }
    if (!inflatesWithin(packed, limit))
        return refuse(reason, "its picture data are damaged or larger than the picture");
    return true;
}

} // namespace

bool decodeSlotPreview(const uint8_t* bytes, size_t size, SlotPreview& preview, std::string* reason) {
    preview = {};
    // Only checked PNG files reach the decoder: its other formats are never asked to read anything.
    if (!checkPngLayout(bytes, size, reason))
        return false;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
    if (!pixels || width <= 0 || height <= 0) {
        stbi_image_free(pixels);
        return refuse(reason, stbi_failure_reason() ? stbi_failure_reason() : "no pixels");
    }
    preview.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    preview.width = width;
    preview.height = height;
    stbi_image_free(pixels);
    return true;
}

bool loadSlotPreview(const std::string& path, SlotPreview& preview) {
    preview = {};
    std::vector<uint8_t> bytes; // a save without a preview is not opened and says nothing
    if (!readRegularFileUpTo(path.c_str(), "SAVE", kMaxPreviewFileBytes, bytes))
        return false;
    std::string reason;
    if (!decodeSlotPreview(bytes.data(), bytes.size(), preview, &reason)) {
        std::printf("[SAVE] The preview %s does not decode (%s): no preview shown\n", escapeControlCharacters(path).c_str(),
                    escapeControlCharacters(reason).c_str());
        return false;
    }
    return true;
}
