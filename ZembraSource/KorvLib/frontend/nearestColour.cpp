// The scene colours of a palette that pictures from outside are put into.
#include "frontend/nearestColour.h"

uint8_t nearestSceneColour(const uint8_t* palette, int r, int g, int b) {
    int best = 16, bestDistance = -1; // entries below 16 are the interface's
    for (int entry = 16; entry < 256; ++entry) {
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
