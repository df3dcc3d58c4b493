// Writes the fifth game's way maps for tests: one floor's entry of PURSUIT.PAK (obstacle boxes,
// areas, the 16 x 16 area-link table and fixed points).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct WayMapSpec {
    std::vector<std::array<int16_t, 4>> obstacles; // x1, z1, x2, z2
    std::vector<std::array<int16_t, 4>> areas;     // x1, z1, x2, z2
    std::array<std::array<int8_t, 16>, 16> links{}; // [from][to]: 1-based area to pass through, 0 none
    std::vector<std::array<int16_t, 3>> fixedPoints; // x, z, tag
};

// The entry's bytes: the counts, the records with a fifth word of 0, the table, the fixed points.
std::vector<uint8_t> wayMapEntry(const WayMapSpec& map);
