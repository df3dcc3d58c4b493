// Method 1 of PAK entries: the LZ77 stream with Shannon-Fano coded literals, lengths and distances
// that ZIP archives call "imploded".
#pragma once
#include <cstdint>

// Decodes packedSize bytes into unpackedSize bytes of output. info bit 1 (2) selects the 8 KB
// dictionary, bit 2 (4) the literal tree. Bytes past the end of the packed data read as zero bits,
// and decoding goes on until the output is full. Returns how many bytes from the output's start
// hold the decoded entry: unpackedSize, or fewer when the trees form no prefix code (0) or a bit
// pattern that is no code stops decoding (the whole 32 KB blocks decoded before it); the output
// past that count is not to be used. Keeps no state between calls: safe on several threads at once.
uint32_t explodePakEntry(const uint8_t* packed, uint8_t* output, uint32_t packedSize, uint32_t unpackedSize, uint8_t info);
