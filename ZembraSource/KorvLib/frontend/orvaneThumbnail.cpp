// The thumbnail inside each fifth-game save: the last snapshot box-averaged to 160 x 100, else the
// camera picture at half size, in the scene colours 16-143 of the palette in use.
#include "frontend/frontend.h"
#include "frontend/nearestColour.h"
#include "frontend/orvaneSaveLayout.h"
#include "frontend/savePreview.h"

#include "render/render.h"


namespace {

// The scene colours a thumbnail may use: the rest of the palette changes with what is on screen.
constexpr int kFirstThumbnailColour = 16, kLastThumbnailColour = 143;

} // namespace

uint8_t nearestPaletteColour(int r, int g, int b) {
    return nearestPaletteEntry(currentPalette, kFirstThumbnailColour, kLastThumbnailColour, r, g, b);
}

void makeOrvaneThumbnail(uint8_t* out) {
    const uint8_t* rgba = getSnapshotPixels();
    const int W = kOrvaneThumbnailWidth, H = kOrvaneThumbnailHeight;
    if (rgba && getSnapshotWidth() >= W && getSnapshotHeight() >= H) {
        const PreviewPicture small = boxAverage(rgba, getSnapshotWidth(), getSnapshotHeight(), W, H);
        for (size_t i = 0; i < kOrvaneThumbnailBytes; ++i)
            out[i] = nearestPaletteColour(small.rgb[i * 3], small.rgb[i * 3 + 1], small.rgb[i * 3 + 2]);
        return;
    }
    if (!cameraPictureBuffer)
        return;
    uint8_t mapped[256];
    for (int i = 0; i < 256; ++i)
        mapped[i] = nearestPaletteColour(currentPalette[i * 3], currentPalette[i * 3 + 1], currentPalette[i * 3 + 2]);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            out[size_t(y * W + x)] = mapped[cameraPictureBuffer[size_t(2 * y * 320 + 2 * x)]];
}
