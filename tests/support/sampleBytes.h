// Sample entries for tests: the first four games' raw layout and 8-bit WAVE files.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The first four games' raw layout: 32-byte head (block length at 27, rate byte at 30), samples.
inline std::vector<uint8_t> rawSample(uint8_t rateByte, const std::vector<uint8_t>& samples, int blockLength = -1) {
    std::vector<uint8_t> bytes(32 + samples.size(), 0);
    const int length = blockLength >= 0 ? blockLength : static_cast<int>(samples.size()) + 2;
    bytes[27] = uint8_t(length);
    bytes[28] = uint8_t(length >> 8);
    bytes[29] = uint8_t(length >> 16);
    bytes[30] = rateByte;
    std::copy(samples.begin(), samples.end(), bytes.begin() + 32);
    return bytes;
}

inline std::vector<uint8_t> rawTone(size_t count, uint8_t rateByte = 131) {
    std::vector<uint8_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = (i / 4) % 2 ? 200 : 56;
    return rawSample(rateByte, s);
}

// An 8-bit mono PCM WAVE of `frames` frames.
inline std::vector<uint8_t> waveBytes(size_t frames, uint32_t rate = 22050) {
    std::vector<uint8_t> w(44 + frames);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w[at + i] = uint8_t(v >> (8 * i));
    };
    std::memcpy(&w[0], "RIFF", 4);
    put32(4, uint32_t(36 + frames));
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    w[20] = 1;
    w[22] = 1;
    put32(24, rate);
    put32(28, rate);
    w[32] = 1;
    w[34] = 8;
    std::memcpy(&w[36], "data", 4);
    put32(40, uint32_t(frames));
    for (size_t i = 0; i < frames; ++i)
        w[44 + i] = (i / 5) % 2 ? 190 : 66;
    return w;
}
