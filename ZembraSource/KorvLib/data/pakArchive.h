// PAK archives: numbered entries, stored or compressed, read by archive name without extension.
// No state is kept between calls: each call opens NAME.PAK through the file layer anew, so the
// calls may run on several threads at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The header in front of each entry's data.
struct PakEntryHeader {
    uint32_t extraSize = 0;      // 0, or the distance from the entry start to packedSize
    uint32_t packedSize = 0;     // bytes as stored
    uint32_t unpackedSize = 0;   // bytes after decompression
    uint8_t compressionFlag = 0; // 0 stored, 1 imploded, 4 raw deflate
    uint8_t info = 0;            // imploded: 2 = 8 KB dictionary, 4 = literal tree
    int16_t nameLength = 0;      // bytes of name between the header and the data (signed)
};

// Largest size taken as written; 0 and anything larger read as 4096.
constexpr uint32_t kPakMaxEntrySize = 0x1000000;

// Size of the last file loadFile read on this thread.
extern thread_local int32_t loadedFileSize;
