// Packed MUX picture bodies over any bytes: unpacking gives exactly the size asked for, and a
// packed record applied to a frame stays inside it.
#include "frontend/frontend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes ask for a size; the rest, in a buffer of its own size, is the stream.
    const size_t wanted = size_t(data[0]) << 8 | data[1];
    std::vector<uint8_t> packed(data + 2, data + size);
    if (unpackMux(packed.data(), packed.size(), wanted).size() != wanted)
        __builtin_trap();
    std::vector<uint8_t> frame(64000, 0);
    loadMuxFrame(packed.data(), packed.size(), frame);
    return 0;
}
