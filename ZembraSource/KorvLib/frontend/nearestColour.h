// The scene colours of a palette that pictures from outside (snapshots, previews) are put into.
#pragma once
#include <cstdint>

// The entry first..last of a 768-byte palette with the smallest squared distance to an 8-bit
// colour, the lowest of equal ones.
uint8_t nearestPaletteEntry(const uint8_t* palette, int first, int last, int r, int g, int b);
// The entry 16-255 (entries below 16 are the interface's).
inline uint8_t nearestSceneColour(const uint8_t* palette, int r, int g, int b) {
    return nearestPaletteEntry(palette, 16, 255, r, g, b);
}
