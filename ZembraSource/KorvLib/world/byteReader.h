// Little-endian reads of game data that never pass the end of what was loaded.
#pragma once
#include <cstddef>
#include <cstdint>

struct ByteReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool failed = false; // set by the first read past the end; later reads give 0

    uint16_t u16(size_t offset) {
        if (offset > size || size - offset < 2) {
            failed = true;
            return 0;
        }
        return uint16_t(data[offset] | data[offset + 1] << 8);
    }
    int16_t s16(size_t offset) { return int16_t(u16(offset)); }
    uint32_t u32(size_t offset) {
        if (offset > size || size - offset < 4) {
            failed = true;
            return 0;
        }
        return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
               uint32_t(data[offset + 3]) << 24;
    }
    // Whether count bytes from offset lie inside.
    bool holds(size_t offset, size_t count) const { return offset <= size && size - offset >= count; }
};
