// The pause menu of the first four games on screen: its entries per game, where each is drawn and
// hit, the frame with the game's thumbnail, and the third game's picture with its pointers.
#include "frontend/frontend.h"
#include "frontend/menuInput.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <algorithm>
#include <cstring>

// The pause menu loop loads this for the third game and frees it on closing; while it is null,
// drawPauseMenuEntries draws over whatever the buffer already holds.
uint8_t* pauseMenuPicture = nullptr;

namespace {

// An entry's place in its game's list is its row, for drawing, for the hit test and for the up and
// down keys alike.
constexpr int kOrder[] = {pauseResume, pauseSave, pauseLoad, pauseMusic, pauseSound, pauseDetail, pauseQuit};
constexpr int kVeld3Order[] = {pauseResume, pauseSave,  pauseLoad,   pauseDifficulty,
                               pauseMusic,  pauseSound, pauseDetail, pauseQuit};
constexpr int kOrderSize = int(std::size(kOrder)), kVeld3OrderSize = int(std::size(kVeld3Order));

int pauseEntryCount() { return gameId == VELD3 ? kVeld3OrderSize : kOrderSize; }

// Rows of the first three games step by 16 pixels, the third game's by 14 from the top of its picture.
int rowTop(int position) { return gameId == VELD3 ? 37 + 14 * position : 44 + 16 * position; }
int pauseRowHeight() { return gameId == VELD3 ? 14 : 16; }

// A message that is not found counts as 0 pixels wide.
int textWidth(int message) {
    const TextEntry* entry = findTextEntry(message);
    return entry ? entry->width : 0;
}

// Rows come from getPauseEntryY, so outside the third game frameInnerRect must hold the menu's own
// frame when this runs.
void drawEntryTexts(int selection, int selectedColour) {
    for (int position = 0; position < pauseEntryCount(); ++position) {
        const int id = getPauseEntryId(position);
        if (id == selection)
            drawCentredMessage(160, getPauseEntryY(id), getPauseEntryText(id), selectedColour, 4);
        else
            drawCentredMessageShadow(160, getPauseEntryY(id), getPauseEntryText(id), 4);
    }
}

// The second game's thumbnail takes the margin left of the widest entry; none when under 40 pixels.
void drawVeld2Thumbnail(int innerLeft, int innerTop) {
    // Texts are centred on x 160, so one of width w starts at 160 - w / 2 and the widest leaves
    // the smallest margin.
    int margin = 160;
    for (int position = 0; position < pauseEntryCount(); ++position)
        margin = std::min(margin, 160 - textWidth(getPauseEntryText(getPauseEntryId(position))) / 2);
    // With innerLeft 8 and a widest text of 140 pixels, the margin is 90, the width 90 - 10 - 6 =
    // 74 and the height 46.
    const int width = margin - (innerLeft + 2) - 6;
    if (width < 40)
        return;
    const int height = (10 * width) / 16;
    // drawBigFrame takes a centre and a size and leaves the area inside its border in
    // frameInnerRect, which the thumbnail then fills.
    drawBigFrame(innerLeft + 2 + width / 2, innerTop + height / 2 + 2, width, height);
    drawPauseThumbnail(frameInnerRect[0], frameInnerRect[1], frameInnerRect[2], frameInnerRect[3], secondPictureBuffer);
}

} // namespace

// The two switches have a message per state, so their text follows the flag at the next drawing.
// An id without a case gets the text of quit.
int getPauseEntryText(int id) {
    switch (id) {
    case pauseResume: return 48;
    case pauseSave: return 45;
    case pauseLoad: return 46;
    case pauseMusic: return musicEnabled ? 41 : 42;
    case pauseSound: return soundOn ? 44 : 43;
    case pauseDetail: return 49;
    case pauseDifficulty: return 53;
    default: return 47;
    }
}

// The -1 past the last row also ends the count that runPauseMenu makes of the entries.
int getPauseEntryId(int position) {
    if (position < 0 || position >= pauseEntryCount())
        return -1;
    return gameId == VELD3 ? kVeld3Order[position] : kOrder[position];
}

int getPauseEntryIndex(int id) {
    for (int position = 0; position < pauseEntryCount(); ++position)
        if (getPauseEntryId(position) == id)
            return position;
    return -1;
}

int getPauseEntryY(int id) {
    // An id that this game's menu lacks is placed on the first row.
    const int position = std::max(getPauseEntryIndex(id), 0);
    if (gameId == VELD3)
        return rowTop(position);
    // Seven rows of 16 pixels are 112 high, hence the 56 above the middle. Inner rows 8 to 192
    // have their middle at 100 and put the first row at 44, which is where rowTop has it for the
    // hit test.
    return (frameInnerRect[3] - frameInnerRect[1]) / 2 + frameInnerRect[1] + 16 * position - 56;
}

// The whole width of a row counts, not just its text. A row includes its top and excludes its
// bottom, so no point falls in two: in the third game 50 is still row 0 and 51 is row 1.
int hitTestPauseMenu() {
    float x = 0, y = 0;
    if (!mouseGamePoint(readMenuMouse(), &x, &y) || x < 0 || x > 320)
        return -1;
    for (int position = 0; position < pauseEntryCount(); ++position)
        if (y >= float(rowTop(position)) && y < float(rowTop(position) + pauseRowHeight()))
            return getPauseEntryId(position);
    return -1;
}

// Scales a 320 by 200 picture by taking the nearest source pixel up and left. The corners are
// inclusive: x 23 to 136 is 114 columns, and the last one reads source column 317.
void drawPauseThumbnail(int x1, int y1, int x2, int y2, const uint8_t* source) {
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    if (width <= 0 || height <= 0 || !source || !auxScreenBuffer)
        return;
    const float stepX = 320.0f / float(width), stepY = 200.0f / float(height);
    for (int r = 0; r < height; ++r) {
        const int sourceY = int(float(r) * stepY), y = y1 + r;
        // Rows and columns outside either buffer are skipped one by one, so a rectangle partly off
        // screen is cut, not refused.
        if (sourceY < 0 || sourceY >= screenHeight || y < 0 || y >= screenHeight)
            continue;
        for (int c = 0; c < width; ++c) {
            const int sourceX = int(float(c) * stepX), x = x1 + c;
            if (sourceX >= 0 && sourceX < screenWidth && x >= 0 && x < screenWidth)
                auxScreenBuffer[y * screenWidth + x] = source[sourceY * screenWidth + sourceX];
        }
    }
}

void drawPauseMenuEntries(int selection) {
    if (pauseMenuPicture)
        std::memcpy(auxScreenBuffer, pauseMenuPicture, size_t(screenBytes));
    // No frame is drawn here, so the inner rectangle and the clip are set to the whole screen by
    // hand, replacing what an earlier frame left.
    frameInnerRect[0] = frameInnerRect[1] = 0;
    frameInnerRect[2] = screenWidth - 1;
    frameInnerRect[3] = screenHeight - 1;
    setScreenClip(0, 0, screenWidth - 1, screenHeight - 1);
    drawEntryTexts(selection, 1);
    const int position = getPauseEntryIndex(selection);
    if (position < 0)
        return;
    const SpriteBank sprites = interfaceSprites();
    const int y = rowTop(position), half = textWidth(getPauseEntryText(selection)) / 2;
    int leftWidth = 0, leftHeight = 0, rightWidth = 0, rightHeight = 0;
    getSpriteSize(1, sprites, leftWidth, leftHeight);
    getSpriteSize(2, sprites, rightWidth, rightHeight);
    // Each pointer stays 6 pixels from the text: with a half width of 40 the text spans 120 to
    // 200, a left sprite 10 wide starts at 104 and the right one at 206.
    drawSprite(154 - leftWidth - half, y + (menuLineHeight - leftHeight) / 2, 1, sprites);
    drawSprite(166 + half, y + (menuLineHeight - rightHeight) / 2, 2, sprites);
}

void drawPauseMenu(int selection) {
    if (gameId == VELD3) {
        drawPauseMenuEntries(selection);
        return;
    }
    if (gameId == VELD2)
        fillScreenRect(0, 0, screenWidth - 1, screenHeight - 1, 0);
    drawBigFrame(160, 100, 320, 200);
    // Drawing the thumbnail's frame overwrites frameInnerRect. The menu's own rectangle is kept
    // here and put back before the texts, whose rows and clip depend on it.
    int32_t inner[4];
    std::memcpy(inner, frameInnerRect, sizeof inner);
    if (gameId == VELD2) {
        drawVeld2Thumbnail(inner[0], inner[1]);
    } else {
        drawBigFrame(80, 55, 120, 70);
        drawPauseThumbnail(23, 23, 136, 91, secondPictureBuffer);
    }
    std::memcpy(frameInnerRect, inner, sizeof inner);
    setScreenClip(inner[0], inner[1], inner[2], inner[3]);
    drawEntryTexts(selection, 15);
}
