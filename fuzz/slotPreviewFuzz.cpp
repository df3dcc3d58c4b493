// The save slots' preview files over any bytes: what is no PNG picture, or none of a preview's
// size, is refused; a decoded one scales into a box over the screen's corner.
#include "frontend/saveSlots.h"
#include "memoryFile.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void tryPreview(const std::vector<uint8_t>& bytes) {
    static MemoryFile file;
    file.write(bytes.data(), bytes.size());
    SlotPreview preview;
    if (!loadSlotPreview(file.path, preview))
        return;
    if (preview.width <= 0 || preview.height <= 0 || preview.rgba.size() != size_t(preview.width) * size_t(preview.height) * 4)
        __builtin_trap();
    drawThumbnailPixels(310, 195, 325, 204, mapThumbnail(16, 10, preview.rgba.data(), preview.width, preview.height));
}

// The same bytes with every whole chunk's checksum made right: mutations seldom keep them, and
// the decoder lies behind their check.
std::vector<uint8_t> withChecksumsMended(std::vector<uint8_t> bytes) {
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length =
            uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12)
            break;
        const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), &bytes[at + 4], uInt(length + 4)));
        for (int k = 0; k < 4; ++k)
            bytes[at + 8 + length + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
        at += 12 + size_t(length);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    const std::vector<uint8_t> bytes(data, data + size);
    tryPreview(bytes);
    tryPreview(withChecksumsMended(bytes));
    return 0;
}
