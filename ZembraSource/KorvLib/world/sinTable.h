// The shared table of sines: 1024 steps a turn, 32767 for one.
#pragma once
#include <cstdint>

extern const int16_t sinTable[1024];

inline int32_t sinOf(int angle) { return sinTable[angle & 1023]; }
inline int32_t cosOf(int angle) { return sinTable[(angle + 256) & 1023]; }
