// The decorated frame that the older games draw around menus and boxes, each game in its own
// form; the caller writes into its inner box, which becomes the clip box.
#include "frontend/frontend.h"

#include "data/data.h"
#include "render/render.h"

#include <algorithm>
#include <cstring>

// Clears a box, draws the running game's border around it and records the area inside the border
// in frameWindow, which also becomes the clip box. drawBigFrame turns a centre and a size into
// edges and picks the drawer by gameId. Each drawer stores its inner box before clipping to it, so
// both describe the last frame drawn until the clip is set again.
int32_t frameWindow[4] = {0, 0, 0, 0};

namespace {

constexpr int lastColumn = screenWidth - 1, lastRow = screenHeight - 1;

void setInnerRect(int left, int top, int right, int bottom) {
    frameWindow[0] = left;
    frameWindow[1] = top;
    frameWindow[2] = right;
    frameWindow[3] = bottom;
}

void clipToInnerRect() { setScreenClip(frameWindow[0], frameWindow[1], frameWindow[2], frameWindow[3]); }

// Clears the part of a box that lies on the screen, in screenBuffer only.
void clearScreenBox(int left, int top, int right, int bottom) {
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, lastColumn), bottom = std::min(bottom, lastRow);
    // For a box wholly beside the screen, left 330 and right cut to 319 would give a width of -10,
    // which size_t turns into a huge one; the left <= right test prevents that.
    for (int y = top; y <= bottom && left <= right; ++y)
        std::memset(screenBuffer + y * screenWidth + left, 0, size_t(right - left + 1));
}

// Third game: three nested borders.
void drawLineFrame(int left, int top, int right, int bottom) {
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, lastColumn), bottom = std::min(bottom, lastRow);
    // Each fill leaves a one-pixel rim of the one before, so rings of 8, 4 and 0 surround the
    // inner box.
    fillScreenRect(left, top, right, bottom, 8);
    fillScreenRect(left + 1, top + 1, right - 1, bottom - 1, 4);
    fillScreenRect(left + 2, top + 2, right - 2, bottom - 2, 0);
    setInnerRect(left + 3, top + 3, right - 3, bottom - 3);
    clipToInnerRect();
}

// First game and spin-off: 20-pixel pieces of the interface sprites, copied opaquely.
void drawTiledBigFrame(int centreX, int left, int top, int right, int bottom) {
    const SpriteBank pieces = interfaceSprites();
    drawTiledFrame(left, top, 0, pieces);
    int xEnd = left + 20;
    // Stops at the first x at or past right - 20, where the right corners go: left 60 and right
    // 260 give 240. Only a width in multiples of 20 lines them up with the edge pieces at right -
    // 8.
    for (; xEnd < right - 20; xEnd += 20)
        drawTiledFrame(xEnd, top, 4, pieces);
    drawTiledFrame(xEnd, top, 1, pieces);
    int yEnd = top + 20;
    for (; yEnd < bottom - 20; yEnd += 20) {
        drawTiledFrame(left, yEnd, 6, pieces);
        drawTiledFrame(right - 8, yEnd, 7, pieces);
    }
    drawTiledFrame(left, yEnd, 2, pieces);
    // The 12 added to yEnd puts the bottom edge in the last 8 rows of the 20-pixel corners.
    for (int x = left + 20; x < right - 20; x += 20)
        drawTiledFrame(x, yEnd + 12, 5, pieces);
    drawTiledFrame(xEnd, yEnd, 3, pieces);
    drawTiledFrame(centreX - 20, yEnd + 12, 8, pieces);
    setInnerRect(left + 8, top + 8, right - 9, bottom - 9);
    fillScreenRect(left + 8, top + 8, right - 9, bottom - 9, 0);
    clipToInnerRect();
}

} // namespace

// Border thickness comes from the edge sprites' own sizes. Unlike drawBigFrame, it neither clears
// screenBuffer nor resets the clip first.
void drawFrameVeld2(int left, int top, int right, int bottom) {
    const SpriteBank pieces = interfaceSprites();
    int w[8], h[8];
    for (int n = 0; n < 8; ++n)
        getSpriteSize(n, pieces, w[n], h[n]);
    setInnerRect(left + w[6], top + h[4], right - w[7] - 1, bottom - h[5] - 1);
    fillScreenRect(frameWindow[0], frameWindow[1], frameWindow[2], frameWindow[3], 0);
    // A bank without its edge pieces (zero steps) draws no edges rather than looping for ever.
    if (w[4] > 0)
        for (int x = left + w[0]; x < right - w[1]; x += w[4]) {
            // The clip limit cuts the last piece where the right corner column starts.
            drawSpriteClipped(x, top, 4, right - w[1], screenHeight);
            drawSpriteClipped(x, bottom - h[5], 5, right - w[1], screenHeight);
        }
    if (h[6] > 0)
        for (int y = top + h[0]; y < bottom - h[2]; y += h[6]) {
            drawSpriteClipped(left, y, 6, screenWidth, bottom - h[2]);
            drawSpriteClipped(right - w[7], y, 7, screenWidth, bottom - h[2]);
        }
    drawSpriteClipped(left, top, 0, screenWidth, screenHeight);
    drawSpriteClipped(right - w[1], top, 1, screenWidth, screenHeight);
    drawSpriteClipped(left, bottom - h[2], 2, screenWidth, screenHeight);
    drawSpriteClipped(right - w[3], bottom - h[3], 3, screenWidth, screenHeight);
    clipToInnerRect();
}

void drawBigFrame(int centreX, int centreY, int width, int height) {
    // The previous frame left its inner box as the clip.
    setScreenClip(0, 0, lastColumn, lastRow);
    // Halves are truncated, so width 201 gives the same box as 200.
    const int left = centreX - width / 2, right = centreX + width / 2;
    const int top = centreY - height / 2, bottom = centreY + height / 2;
    clearScreenBox(left, top, right, bottom);
    switch (gameId) {
    // No border here: frameWindow keeps its old values and the clip stays the whole screen.
    case ORVANE: break;
    case VELD3: drawLineFrame(left, top, right, bottom); break;
    case VELD2: drawFrameVeld2(left, top, right, bottom); break;
    default: drawTiledBigFrame(centreX, left, top, right, bottom); break;
    }
}
