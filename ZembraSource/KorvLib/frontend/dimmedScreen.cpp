// The third game's dimmed copy of the scene behind the inventory. It is first made from the 8-bit
// picture at once, and four frames later from the snapshot, which also shows the 3D characters.
#include "frontend/inventoryBackdrops.h"

#include "frontend/frontend.h"

#include "render/render.h"

#include <algorithm>
#include <cstring>

// Makes a dimmed 8-bit copy of the scene in two passes: buildDimmedScreen fills it at once and
// starts the snapshot read, then updateDimmedScreen, called once a frame, replaces it when the
// countdown ends. The snapshot's colours are matched to the palette through a cache.
// restoreDimmedRect works from the separate inventoryBackdrop, and freeDimmedScreen drops both
// buffers and stops the countdown.
std::vector<uint8_t> dimmedScreen;
std::vector<uint8_t> inventoryBackdrop;
int32_t dimmedRefreshCountdown = 0;

namespace {

constexpr int kSnapshotFrames = 4;    // the snapshot read has arrived by then
constexpr int kFirstSceneColour = 16; // entries below are the interface's
constexpr int kCells = 32 * 32 * 32;

} // namespace

// The palette is not copied, so it must outlive the cache and stay unchanged while cells hold
// answers from it; -1 marks a cell not searched yet.
PaletteCache::PaletteCache(const uint8_t* palette) : palette(palette), cells(kCells, -1) {}

int PaletteCache::nearest(int r, int g, int b) {
    // Five bits a channel: (255, 128, 0) falls in cell 31 * 1024 + 16 * 32 + 0 = 32256. The first
    // colour to reach a cell decides the entry for all colours that share it.
    int16_t& cell = cells[size_t((r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3))];
    if (cell >= 0)
        return cell;
    int best = kFirstSceneColour, bestDistance = -1;
    for (int entry = kFirstSceneColour; entry < 256; ++entry) {
        const uint8_t* c = palette + entry * 3;
        const int dr = r - c[0], dg = g - c[1], db = b - c[2];
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    cell = int16_t(best);
    return best;
}

bool dimSnapshot(const uint8_t* rgba, int width, int height, const uint8_t* palette, uint8_t* dimmed) {
    if (!rgba || width <= 0 || height <= 0)
        return false;
    PaletteCache cache(palette);
    for (int y = 0; y < screenHeight; ++y) {
        // Picks one source pixel without blending: in a snapshot four times the screen's height, y
        // 10 reads row 40.
        const int64_t row = int64_t(y) * height / screenHeight;
        for (int x = 0; x < screenWidth; ++x) {
            const int64_t column = int64_t(x) * width / screenWidth;
            const uint8_t* p = rgba + (row * width + column) * 4;
            dimmed[y * screenWidth + x] = dimmedColour(cache.nearest(p[0], p[1], p[2]));
        }
    }
    return true;
}

void buildDimmedScreen() {
    // Filled first so that the copy has its full size even without auxScreenBuffer;
    // updateDimmedScreen checks that size.
    dimmedScreen.assign(screenBytes, dimmedColour(0));
    if (auxScreenBuffer)
        for (int i = 0; i < screenBytes; ++i)
            dimmedScreen[size_t(i)] = dimmedColour(auxScreenBuffer[i]);
    readSnapshot();
    dimmedRefreshCountdown = kSnapshotFrames;
}

// True only in the frame that replaces the copy. A failed read is not tried again, since the
// countdown is then 0, and the first copy stays.
bool updateDimmedScreen() {
    if (dimmedRefreshCountdown <= 0)
        return false;
    if (--dimmedRefreshCountdown != 0)
        return false;
    if (!finishSnapshotRead() || dimmedScreen.size() != size_t(screenBytes))
        return false;
    return dimSnapshot(getSnapshotPixels(), getSnapshotWidth(), getSnapshotHeight(), currentPalette, dimmedScreen.data());
}

void restoreDimmedRect(int x1, int y1, int x2, int y2) {
    if (inventoryBackdrop.size() != size_t(screenBytes) || !auxScreenBuffer)
        return;
    // Both corners are inclusive, so x 10 to 19 copies 10 bytes; clipping comes before the offsets
    // are worked out.
    x1 = std::max(x1, 0), y1 = std::max(y1, 0);
    x2 = std::min(x2, screenWidth - 1), y2 = std::min(y2, screenHeight - 1);
    if (x1 > x2 || y1 > y2)
        return;
    const size_t width = size_t(x2 - x1 + 1);
    for (int y = y1; y <= y2; ++y) {
        const size_t at = size_t(y * screenWidth + x1);
        std::memcpy(auxScreenBuffer + at, inventoryBackdrop.data() + at, width);
        std::memset(screenBuffer + at, 0, width);
    }
}

void freeDimmedScreen() {
    // Swapping with an empty vector releases the memory, which clear() need not do.
    std::vector<uint8_t>().swap(dimmedScreen);
    std::vector<uint8_t>().swap(inventoryBackdrop);
    dimmedRefreshCountdown = 0;
    requestSnapshot();
}
