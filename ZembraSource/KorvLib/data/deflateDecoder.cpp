#include "data/data.h"
#include "data/deflateDecoder.h"

#include <zlib.h>

uint32_t inflatePakEntry(const uint8_t* packed, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize) {
    if (!output || (!packed && packedSize))
        return 0;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef*>(packed);
    z.avail_in = packedSize;
    z.next_out = output;
    z.avail_out = unpackedSize;
    // One call: a stream that is damaged, ends early or holds more than the output stops zlib, and
    // the output keeps what it produced (data beyond unpackedSize is dropped).
    inflate(&z, Z_SYNC_FLUSH);
    inflateEnd(&z);
    return unpackedSize - z.avail_out;
}
