// Stand-in for the menus' decorated frame until frames and sprites are built (replaced by each
// game's frame drawn from its sprite bank): clears the box and takes its inner part as the clip box.
#include "frontend/frontend.h"

#include "data/data.h"
#include "render/render.h"

#include <algorithm>

int32_t frameInnerRect[4] = {0, 0, 319, 199};

void drawBigFrame(int centreX, int centreY, int width, int height) {
    const int left = centreX - width / 2, right = centreX + width / 2;
    const int top = centreY - height / 2, bottom = centreY + height / 2;
    for (int y = std::max(top, 0); y <= std::min(bottom, 199); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, 319); ++x)
            screenBuffer[y * screenWidth + x] = 0;
    const int inset = gameId == VELD3 ? 3 : 8;
    frameInnerRect[0] = left + inset;
    frameInnerRect[1] = top + inset;
    frameInnerRect[2] = right - inset - (gameId == VELD3 ? 0 : 1);
    frameInnerRect[3] = bottom - inset - (gameId == VELD3 ? 0 : 1);
    setScreenClip(frameInnerRect[0], frameInnerRect[1], frameInnerRect[2], frameInnerRect[3]);
}
