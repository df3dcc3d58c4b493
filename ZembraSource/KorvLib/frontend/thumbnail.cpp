// A save's preview scaled into the slot screen's preview box, in the palette of the screen.
#include "frontend/nearestColour.h"
#include "frontend/saveSlots.h"

#include "render/render.h"

#include <algorithm>

namespace {

// Larger boxes than this are no preview box of a 320 x 200 screen.
constexpr int kMaxBoxSide = 4096;

} // namespace

// Scales the picture by blending the four source pixels around each box pixel, then picks the
// nearest palette colour. The source has 4 bytes a pixel, of which the fourth is not read. Bad
// sizes or a null picture give an empty vector.
std::vector<uint8_t> mapThumbnail(int boxWidth, int boxHeight, const uint8_t* rgba, int width, int height) {
    if (boxWidth <= 0 || boxHeight <= 0 || boxWidth > kMaxBoxSide || boxHeight > kMaxBoxSide || !rgba || width <= 0 ||
        height <= 0)
        return {};
    // Corners map onto corners: 320 pixels into a box of 80 give a step of 319 / 79, so column 79
    // lands on pixel 319. A side of one pixel takes step 0, which avoids a division by zero.
    const double sx = boxWidth > 1 ? double(width - 1) / double(boxWidth - 1) : 0.0;
    const double sy = boxHeight > 1 ? double(height - 1) / double(boxHeight - 1) : 0.0;
    std::vector<uint8_t> out(size_t(boxWidth) * size_t(boxHeight));
    for (int j = 0; j < boxHeight; ++j) {
        const double fy = j * sy;
        // On the last row y1 equals y0, so the blend never reads past the picture.
        const int y0 = std::min(int(fy), height - 1), y1 = std::min(y0 + 1, height - 1);
        const double ay = fy - y0;
        for (int i = 0; i < boxWidth; ++i) {
            const double fx = i * sx;
            const int x0 = std::min(int(fx), width - 1), x1 = std::min(x0 + 1, width - 1);
            const double ax = fx - x0;
            const uint8_t* p00 = rgba + (size_t(y0) * size_t(width) + size_t(x0)) * 4;
            const uint8_t* p10 = rgba + (size_t(y0) * size_t(width) + size_t(x1)) * 4;
            const uint8_t* p01 = rgba + (size_t(y1) * size_t(width) + size_t(x0)) * 4;
            const uint8_t* p11 = rgba + (size_t(y1) * size_t(width) + size_t(x1)) * 4;
            int rgb[3];
            for (int c = 0; c < 3; ++c) {
                const double top = p00[c] * (1 - ax) + p10[c] * ax;
                const double bottom = p01[c] * (1 - ax) + p11[c] * ax;
                // The cast cuts the fraction off, so 0.5 is added to round to nearest.
                rgb[c] = int(top * (1 - ay) + bottom * ay + 0.5);
            }
            out[size_t(j) * size_t(boxWidth) + size_t(i)] = nearestSceneColour(currentPalette, rgb[0], rgb[1], rgb[2]);
        }
    }
    return out;
}

void drawThumbnailPixels(int x1, int y1, int x2, int y2, const std::vector<uint8_t>& pixels) {
    const int boxWidth = x2 - x1 + 1, boxHeight = y2 - y1 + 1;
    // The corners are inclusive, and the empty result of mapThumbnail fails this size check, so
    // nothing is drawn for it.
    if (boxWidth <= 0 || boxHeight <= 0 || pixels.size() != size_t(boxWidth) * size_t(boxHeight))
        return;
    for (int j = 0; j < boxHeight; ++j)
        for (int i = 0; i < boxWidth; ++i) {
            const int x = x1 + i, y = y1 + j;
            // Clips pixel by pixel, so a box partly off the screen still shows its visible part in
            // place.
            if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight)
                screenBuffer[y * screenWidth + x] = pixels[size_t(j) * size_t(boxWidth) + size_t(i)];
        }
}

void scaleThumbnail(int x1, int y1, int x2, int y2, const uint8_t* rgba, int width, int height) {
    if (x2 < x1 || y2 < y1)
        return;
    drawThumbnailPixels(x1, y1, x2, y2, mapThumbnail(x2 - x1 + 1, y2 - y1 + 1, rgba, width, height));
}
