// The method-4 decoder over any stream (bytes 0-1 give the output size), checked against zlib fed
// one byte at a time, and the same stream as entry of a PAK archive read through the file layer:
// the entry header's sizes and flags, the bounds against the file, then the decoder.
#include "fuzzFolder.h"

#include "data/data.h"
#include "data/deflateDecoder.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

// zlib's own raw inflate, fed byte by byte: the bytes it produces into the output.
uint32_t inflateByBytes(const uint8_t* packed, size_t packedSize, std::vector<uint8_t>& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return 0;
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int result = Z_OK;
    for (size_t i = 0; i < packedSize && z.avail_out > 0 && result == Z_OK; ++i) {
        z.next_in = const_cast<Bytef*>(packed + i);
        z.avail_in = 1;
        result = inflate(&z, Z_SYNC_FLUSH);
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    inflateEnd(&z);
    return uint32_t(out.size()) - z.avail_out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size < 2)
        return 0;
    const uint32_t outSize = uint32_t(data[0] | data[1] << 8) * 4 + 1;
    const uint8_t* packed = data + 2;
    const uint32_t packedSize = uint32_t(size - 2);
    std::vector<uint8_t> out(outSize), oracle(outSize);
    const uint32_t decoded = inflatePakEntry(packed, out.data(), packedSize, outSize);
    if (decoded != inflateByBytes(packed, packedSize, oracle) || out != oracle)
        __builtin_trap(); // as far as it goes, a stream decodes as zlib decodes it

    // The same stream as the one entry of an archive: header, then the packed bytes.
    std::vector<uint8_t> pak(8 + 16);
    const uint32_t first = 8, zero = 0;
    std::memcpy(&pak[4], &first, 4);
    std::memcpy(&pak[8], &zero, 4);
    std::memcpy(&pak[12], &packedSize, 4);
    std::memcpy(&pak[16], &outSize, 4);
    pak[20] = 4;
    pak.insert(pak.end(), packed, packed + packedSize);
    const std::filesystem::path& folder = fuzzFolder::root();
    if (FILE* f = std::fopen((folder / "DEFLATE.PAK").c_str(), "wb")) {
        std::fwrite(pak.data(), 1, pak.size(), f);
        std::fclose(f);
    }
    dataFolderPath = folder.string() + "/";
    int loadedSize = 0;
    uint8_t* loaded = loadPak("DEFLATE", 0, &loadedSize);
    std::free(loaded);
    return 0;
}
