// The method-1 decoder over any stream: byte 0 is the info byte, bytes 1-2 the output size.
#include "data/data.h"
#include "data/implodeDecoder.h"

#include <cstddef>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const uint8_t info = data[0];
    const uint32_t outSize = uint32_t(data[1] | data[2] << 8) * 4 + 1;
    std::vector<uint8_t> out(outSize);
    explodePakEntry(data + 3, out.data(), uint32_t(size - 3), outSize, info);
    return 0;
}
