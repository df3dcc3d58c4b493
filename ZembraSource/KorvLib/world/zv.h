// The axis-aligned box of the world: an actor's collision box and every box of the room data.
#pragma once
#include <cstdint>

struct ZV {
    int32_t x1 = 0, x2 = 0; // minimum and maximum on each axis, in a room's coordinates
    int32_t y1 = 0, y2 = 0;
    int32_t z1 = 0, z2 = 0;
};

inline void copyZv(const ZV& source, ZV& destination) { destination = source; }
