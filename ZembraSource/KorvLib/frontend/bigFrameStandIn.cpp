// Stand-in for the frames and sprites of the menus until they are built (replaced by the front
// end's sprite banks and frames): a frame is its cleared box with the inner box made the clip box;
// no sprite is drawn.
#include "frontend/frontend.h"
#include "render/render.h"

#include <algorithm>

int32_t frameInnerRect[4] = {0, 0, screenWidth - 1, screenHeight - 1};

void drawBigFrame(int centreX, int centreY, int width, int height) {
    const int left = centreX - width / 2, right = centreX + width / 2;
    const int top = centreY - height / 2, bottom = centreY + height / 2;
    fillScreenRect(left, top, right, bottom, 0);
    frameInnerRect[0] = std::max(left + 8, 0);
    frameInnerRect[1] = std::max(top + 8, 0);
    frameInnerRect[2] = std::min(right - 9, screenWidth - 1);
    frameInnerRect[3] = std::min(bottom - 9, screenHeight - 1);
    setScreenClip(frameInnerRect[0], frameInnerRect[1], frameInnerRect[2], frameInnerRect[3]);
}

SpriteBank interfaceSprites() { return {frameSpriteBank, frameSpriteBankSize}; }

void drawSprite(int, int, int, const SpriteBank&) {}
