// Little-endian numbers written into test fixtures: appended (put) or over bytes already there (set).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
inline void set16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out.at(at) = uint8_t(value);
    out.at(at + 1) = uint8_t(value >> 8);
}
inline void set32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    set16(out, at, value & 0xFFFF);
    set16(out, at + 2, value >> 16);
}
