// The save slots' preview files over any bytes: what is no picture, or none of a preview's size,
// is refused; a decoded one is read back from a file and scales into a box over the screen's corner.
#include "frontend/saveSlots.h"
#include "memoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    static MemoryFile file;
    SlotPreview preview;
    std::string reason;
    const bool decoded = decodeSlotPreview(data, size, preview, &reason);
    if (decoded && preview.rgba.size() != size_t(preview.width) * size_t(preview.height) * 4)
        __builtin_trap();
    file.write(data, size);
    SlotPreview fromFile;
    if (loadSlotPreview(file.path, fromFile) != decoded || fromFile.rgba != preview.rgba)
        __builtin_trap();
    if (decoded)
        drawThumbnailPixels(310, 195, 325, 204, mapThumbnail(16, 10, preview.rgba.data(), preview.width, preview.height));
    return 0;
}
