// The palette entry nearest to a colour, for pictures from outside (snapshots, previews) and the
// fifth game's screen colours.
#pragma once
#include <cstdint>

// The entry 16-255 of a 768-byte palette with the smallest squared distance to an 8-bit colour,
// the lowest of equal ones.
uint8_t nearestSceneColour(const uint8_t* palette, int r, int g, int b);
// The same over all 256 entries.
uint8_t nearestPaletteColour(const uint8_t* palette, int r, int g, int b);
