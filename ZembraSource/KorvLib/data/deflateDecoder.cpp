#include "data/data.h"
#include "data/deflateDecoder.h"

#include <zlib.h>

bool inflatePakEntry(const uint8_t* packed, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize) {
    if (!output || (!packed && packedSize))
        return false;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(packed);
    z.avail_in = packedSize;
    z.next_out = output;
    z.avail_out = unpackedSize;
    const int result = inflate(&z, Z_SYNC_FLUSH);
    const bool full = z.avail_out == 0;
    inflateEnd(&z);
    // a full output is the entry; more data after it is dropped as the archive format allows
    return full && (result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR);
}
