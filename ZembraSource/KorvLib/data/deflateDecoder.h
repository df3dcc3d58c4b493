// Method 4 of PAK entries: raw deflate data (no zlib or gzip wrapper).
#pragma once
#include <cstdint>

// Decodes packedSize bytes into at most unpackedSize bytes of output; data beyond unpackedSize is
// dropped. Returns how many bytes it produced: unpackedSize, or fewer for a stream that is damaged
// or ends before the output is full (the rest of the output is left as it was).
uint32_t inflatePakEntry(const uint8_t* packed, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize);
