// The run-length mask readers over any bytes: a whole mask entry (offset tables of views and
// masks) and a single mask record, then pixel tests over what was decoded.
#include "render/maskBitmap.h"
#include "render/render.h"
#include "render/renderBackend.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    const std::vector<uint8_t> bytes(data, data + size); // exactly the entry's bytes
    decodeMaskEntry(bytes.empty() ? nullptr : bytes.data(), int(bytes.size()), "MASK00", 0);
    for (int v = 0; v < 3; ++v)
        isMaskPixelSet(v, 0, int(size % 320), int(size % 200));
    MaskBitmap single;
    decodeMaskBitmap(single, bytes.data(), bytes.data() + bytes.size());
    maskBitmaps.clear();
    resetRenderBackendForTests();
    return 0;
}
