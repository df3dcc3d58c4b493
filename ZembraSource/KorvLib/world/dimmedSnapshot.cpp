// The fifth game's found-object screen shows the scene behind it dimmed to a ramp of greys: the
// snapshot of the last frame, scaled to 320 x 200 and turned into colours 16 to 31.
#include "world/inventory.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "render/render.h"

#include <cstdio>

uint8_t dimmedSnapshot[64000];
bool dimmedSnapshotReady = false;

bool buildDimmedBackdrop(const uint8_t* rgba, int width, int height, uint8_t* backdrop) {
    if (!rgba || width < screenWidth || height < screenHeight)
        return false;
    for (int y = 0; y < screenHeight; ++y) {
        const int64_t row = int64_t(y) * height / screenHeight;
        for (int x = 0; x < screenWidth; ++x) {
            const int64_t column = int64_t(x) * width / screenWidth;
            const uint8_t* p = rgba + (row * width + column) * 4;
            const int luminance = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
            backdrop[y * screenWidth + x] = uint8_t(16 + (3825 - 15 * luminance) / 255);
        }
    }
    return true;
}

void buildDimmedSnapshot() {
    if (gameId != ORVANE)
        return;
    dimmedSnapshotReady = buildDimmedBackdrop(getSnapshotPixels(), getSnapshotWidth(), getSnapshotHeight(), dimmedSnapshot);
    if (!dimmedSnapshotReady)
        std::printf("[INV] No snapshot of at least 320 x 200 yet: the found-object screen has no dimmed backdrop\n");
}
