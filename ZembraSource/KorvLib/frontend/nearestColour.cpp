// The scene colours of a palette that pictures from outside are put into.
#include "frontend/nearestColour.h"

uint8_t nearestPaletteEntry(const uint8_t* palette, int first, int last, int r, int g, int b) {
    int best = first, bestDistance = -1;
    for (int entry = first; entry <= last; ++entry) {
        const uint8_t* c = palette + entry * 3;
        const int dr = r - c[0], dg = g - c[1], db = b - c[2];
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return uint8_t(best);
}
