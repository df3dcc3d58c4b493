// Bounded little-endian reads over one entry's bytes: a read past the end yields 0 and marks the
// reader failed, so a converter checks once at the end instead of trusting counts and offsets.
#pragma once
#include <cstddef>
#include <cstdint>

struct EntryReader {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    bool failed = false;

    EntryReader(const uint8_t* bytes, size_t length) : data(bytes), size(bytes ? length : 0) {}

    bool has(size_t count) const { return !failed && count <= size - position; }
    bool skip(size_t count) {
        if (!has(count)) {
            failed = true;
            return false;
        }
        position += count;
        return true;
    }
    uint8_t u8() {
        if (!has(1)) {
            failed = true;
            return 0;
        }
        return data[position++];
    }
    uint16_t u16() {
        if (!has(2)) {
            failed = true;
            return 0;
        }
        const uint16_t v = uint16_t(data[position] | data[position + 1] << 8);
        position += 2;
        return v;
    }
    int16_t s16() { return int16_t(u16()); }
    // The uint16 at an absolute position, without moving; false when it lies outside the entry.
    bool u16At(size_t at, uint16_t& value) const {
        if (at > size || size - at < 2)
            return false;
        value = uint16_t(data[at] | data[at + 1] << 8);
        return true;
    }
};
