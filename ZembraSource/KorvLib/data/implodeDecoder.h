// Method 1 of PAK entries: the LZ77 stream with Shannon-Fano coded literals, lengths and distances
// that ZIP archives call "imploded".
#pragma once
#include <cstdint>

// Decodes packedSize bytes into exactly unpackedSize bytes of output. info bit 1 (2) selects the
// 8 KB dictionary, bit 2 (4) the literal tree. Returns false for a damaged stream (bad tree, invalid
// code, or a stream that needs more bits than it holds); the output is then not to be used.
// Keeps no state between calls: safe on several threads at once.
bool explodePakEntry(const uint8_t* packed, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize, uint8_t info);
