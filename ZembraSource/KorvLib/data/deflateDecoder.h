// Method 4 of PAK entries: raw deflate data (no zlib or gzip wrapper).
#pragma once
#include <cstdint>

// Decodes packedSize bytes into exactly unpackedSize bytes of output. False when the stream is
// damaged or ends before the output is full; data beyond unpackedSize is dropped.
bool inflatePakEntry(const uint8_t* packed, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize);
