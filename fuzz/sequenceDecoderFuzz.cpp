// Sequence frames over any bytes: bare run-length records and whole sequence entries stay inside
// their data and the 64 000-byte picture.
#include "frontend/frontend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the reading; the rest, copied to a buffer of its own size, is the frame.
    const bool wholeEntry = (data[0] & 1) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t> picture(64000, 0x5A);
    if (wholeEntry)
        applySequenceEntry(bytes.data(), bytes.size(), picture.data());
    else
        decodeSequenceFrame(bytes.data(), bytes.size(), picture.data());
    return 0;
}
