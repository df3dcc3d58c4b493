// The scene colours of a palette that pictures from outside (snapshots, previews) are put into.
#pragma once
#include <cstdint>

// The entry 16-255 of a 768-byte palette with the smallest squared distance to an 8-bit colour,
// the lowest of equal ones.
uint8_t nearestSceneColour(const uint8_t* palette, int r, int g, int b);
