// Bounded reads of numbers over bytes held in memory (an entry, a file, a header): a read past the
// end yields 0 and marks the reader failed, so a parser checks once at the end instead of trusting
// counts and offsets. Numbers are little-endian; the `be` reads serve the formats that store them
// most significant byte first (MIDI headers, the bitmap font's table).
//
// Reads without an offset move `position`, and once the reader has failed they all yield 0. Reads
// at an offset (`u16At`...) leave the position alone and check only their own bytes, so a record
// read by offsets keeps the fields it holds after one of its blocks failed; they mark the reader
// failed all the same.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct EntryReader {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    bool failed = false;

    EntryReader(const uint8_t* bytes, size_t length) : data(bytes), size(bytes ? length : 0) {}

    // Whether count more bytes follow the position (never once failed).
    bool has(size_t count) const { return !failed && count <= size - position; }
    // Bytes left after the position (0 once failed).
    size_t remaining() const { return failed ? 0 : size - position; }
    // Whether count bytes from offset lie inside, whatever the position.
    bool holds(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }

    // ---- At the position, moving it ----

    // The next count bytes, or null (and failed) when fewer are left.
    const uint8_t* take(size_t count) {
        if (!has(count)) {
            failed = true;
            return nullptr;
        }
        const uint8_t* bytes = data + position;
        position += count;
        return bytes;
    }
    bool skip(size_t count) {
        if (!has(count)) {
            failed = true;
            return false;
        }
        position += count;
        return true;
    }
    // Moves to an absolute offset; one past the end fails.
    bool seek(size_t offset) {
        if (failed || offset > size) {
            failed = true;
            return false;
        }
        position = offset;
        return true;
    }
    // Copies the next count bytes; false (and failed) when fewer are left.
    bool copy(void* destination, size_t count) {
        const uint8_t* bytes = take(count);
        if (bytes && count)
            std::memcpy(destination, bytes, count);
        return !failed;
    }
    // Up to count bytes, fewer at the end, as a stream reads; never fails.
    size_t readSome(void* destination, size_t count) {
        const size_t n = count < remaining() ? count : remaining();
        if (n)
            std::memcpy(destination, data + position, n);
        position += n;
        return n;
    }
    uint8_t u8() {
        const uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    uint16_t u16() { return uint16_t(little(take(2), 2)); }
    int16_t s16() { return int16_t(u16()); }
    uint32_t u32() { return little(take(4), 4); }
    int32_t s32() { return int32_t(u32()); }
    uint16_t u16be() { return uint16_t(big(take(2), 2)); }
    uint32_t u32be() { return big(take(4), 4); }

    // ---- At an offset, the position untouched ----

    // The count bytes at offset, or null (and failed) when they do not all lie inside.
    const uint8_t* bytesAt(size_t offset, size_t count) {
        if (!holds(offset, count)) {
            failed = true;
            return nullptr;
        }
        return data + offset;
    }
    uint8_t u8At(size_t offset) {
        const uint8_t* p = bytesAt(offset, 1);
        return p ? p[0] : 0;
    }
    uint16_t u16At(size_t offset) { return uint16_t(little(bytesAt(offset, 2), 2)); }
    int16_t s16At(size_t offset) { return int16_t(u16At(offset)); }
    uint32_t u24At(size_t offset) { return little(bytesAt(offset, 3), 3); }
    uint32_t u32At(size_t offset) { return little(bytesAt(offset, 4), 4); }
    int32_t s32At(size_t offset) { return int32_t(u32At(offset)); }
    uint16_t u16beAt(size_t offset) { return uint16_t(big(bytesAt(offset, 2), 2)); }
    uint32_t u32beAt(size_t offset) { return big(bytesAt(offset, 4), 4); }

    // A reader of its own over count bytes from offset, cut to what lies inside (empty when the
    // offset lies beyond the end). This reader is not changed.
    EntryReader range(size_t offset, size_t count) const {
        if (offset > size)
            return EntryReader(nullptr, 0);
        return EntryReader(data + offset, count < size - offset ? count : size - offset);
    }

private:
    static uint32_t little(const uint8_t* p, int count) {
        uint32_t value = 0;
        for (int i = p ? count : 0; i-- > 0;)
            value = value << 8 | p[i];
        return value;
    }
    static uint32_t big(const uint8_t* p, int count) {
        uint32_t value = 0;
        for (int i = 0; p && i < count; ++i)
            value = value << 8 | p[i];
        return value;
    }
};
