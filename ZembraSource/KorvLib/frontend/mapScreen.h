// The third game's map screen, inside the front end.
#pragma once
#include <cstdint>
#include <vector>

// The map picture's entry in "OBR_RESS": 64 000 pixels and a 768-byte palette of 6-bit components.
constexpr int kMapEntry = 48;
constexpr int kMapBytes = 64000 + 768;

// The map's pixels and palette (kMapBytes); empty, with a log line, when the entry is missing or
// shorter.
std::vector<uint8_t> readMapPicture();
// The arrow pointing down at (x, y), into a 320 x 200 picture (clipped to it).
void drawMapArrow(int x, int y, uint8_t* picture);
