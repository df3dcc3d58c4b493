// The method-4 decoder over any stream: bytes 0-1 are the output size.
#include "data/data.h"
#include "data/deflateDecoder.h"

#include <cstddef>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint32_t outSize = uint32_t(data[0] | data[1] << 8) * 4 + 1;
    std::vector<uint8_t> out(outSize);
    inflatePakEntry(data + 2, out.data(), uint32_t(size - 2), outSize);
    return 0;
}
