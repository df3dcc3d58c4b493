// Colours of a 256-colour palette (768 bytes, 8-bit red, green, blue), found apart from the
// program's own code.
#pragma once
#include <cstdint>
#include <vector>

// The entry first..last nearest to a colour: the smallest squared distance, the lowest of equal ones.
inline int nearestColour(const std::vector<uint8_t>& palette, int r, int g, int b, int first = 0, int last = 255) {
    int best = first, bestDistance = -1;
    for (int c = first; c <= last; ++c) {
        const int dr = palette[size_t(c * 3)] - r, dg = palette[size_t(c * 3 + 1)] - g, db = palette[size_t(c * 3 + 2)] - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance)
            best = c, bestDistance = distance;
    }
    return best;
}
