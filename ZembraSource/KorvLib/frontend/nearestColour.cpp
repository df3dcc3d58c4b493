// The palette entry nearest to a colour: the smallest sum of squared differences, the lower index
// on a tie.
#include "frontend/nearestColour.h"

static uint8_t nearestFrom(const uint8_t* palette, int first, int r, int g, int b) {
    int best = first, bestDistance = -1;
    for (int entry = first; entry < 256; ++entry) {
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

// Entries below 16 are the interface's.
uint8_t nearestSceneColour(const uint8_t* palette, int r, int g, int b) { return nearestFrom(palette, 16, r, g, b); }

uint8_t nearestPaletteColour(const uint8_t* palette, int r, int g, int b) { return nearestFrom(palette, 0, r, g, b); }
