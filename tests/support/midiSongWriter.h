// Standard MIDI files written by the tests and benchmarks.
#pragma once
#include <cstdint>
#include <vector>

// Notes at ticks 0 to count - 1 (division 96), note t with key t % 128 and velocity
// 1 + t / 128 % 127: one track of one note each, or all in one track.
inline std::vector<uint8_t> notesAtEveryTick(int count, bool trackPerNote) {
    const int tracks = trackPerNote ? count : 1;
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, uint8_t(tracks >> 8), uint8_t(tracks), 0, 96};
    std::vector<uint8_t> body;
    auto endTrack = [&] {
        out.insert(out.end(), {'M', 'T', 'r', 'k', uint8_t(body.size() >> 24), uint8_t(body.size() >> 16),
                               uint8_t(body.size() >> 8), uint8_t(body.size())});
        out.insert(out.end(), body.begin(), body.end());
        body.clear();
    };
    for (int t = 0; t < count; ++t) {
        // The delta time as a variable-length number (at most three bytes here).
        const uint32_t delta = trackPerNote ? uint32_t(t) : uint32_t(t > 0);
        if (delta >= 1u << 14)
            body.push_back(uint8_t(0x80 | delta >> 14));
        if (delta >= 1u << 7)
            body.push_back(uint8_t(0x80 | (delta >> 7 & 0x7F)));
        body.insert(body.end(), {uint8_t(delta & 0x7F), 0x90, uint8_t(t % 128), uint8_t(1 + t / 128 % 127)});
        if (trackPerNote)
            endTrack();
    }
    if (!trackPerNote)
        endTrack();
    return out;
}
