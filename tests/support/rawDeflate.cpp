#include "support/rawDeflate.h"

#include <cstdlib>
#include <zlib.h>

std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& bytes) {
    z_stream z{};
    // Negative window bits: a raw stream.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    std::vector<uint8_t> out(deflateBound(&z, uLong(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = uInt(bytes.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        std::abort();
    out.resize(z.total_out);
    return out;
}

std::vector<uint8_t> rawDeflate(const std::string& text) { return rawDeflate(std::vector<uint8_t>(text.begin(), text.end())); }
