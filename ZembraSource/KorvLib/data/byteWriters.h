// Numbers written as bytes, the counterpart of EntryReader's reads: little-endian unless the name
// ends in `be`. The `put` writers fill bytes that the caller has sized; the `append` writers add
// them at the end of a buffer. Only the low `count` bytes of a value are written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline void putLittle(uint8_t* p, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        p[i] = uint8_t(value >> (8 * i));
}
inline void putBig(uint8_t* p, uint32_t value, int count) {
    for (int i = 0; i < count; ++i)
        p[i] = uint8_t(value >> (8 * (count - 1 - i)));
}
inline void putU16(uint8_t* p, uint32_t value) { putLittle(p, value, 2); }
inline void putU32(uint8_t* p, uint32_t value) { putLittle(p, value, 4); }
inline void putU16be(uint8_t* p, uint32_t value) { putBig(p, value, 2); }
inline void putU32be(uint8_t* p, uint32_t value) { putBig(p, value, 4); }

template <class Bytes> void appendLittle(Bytes& out, uint32_t value, int count) {
    out.resize(out.size() + size_t(count));
    putLittle(out.data() + out.size() - size_t(count), value, count);
}
template <class Bytes> void appendBig(Bytes& out, uint32_t value, int count) {
    out.resize(out.size() + size_t(count));
    putBig(out.data() + out.size() - size_t(count), value, count);
}
inline void appendU16(std::vector<uint8_t>& out, uint32_t value) { appendLittle(out, value, 2); }
inline void appendU32(std::vector<uint8_t>& out, uint32_t value) { appendLittle(out, value, 4); }
inline void appendU16be(std::vector<uint8_t>& out, uint32_t value) { appendBig(out, value, 2); }
inline void appendU32be(std::vector<uint8_t>& out, uint32_t value) { appendBig(out, value, 4); }
