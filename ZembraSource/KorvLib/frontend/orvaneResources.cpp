// The fifth game's screen resources: entries of its resource archive read into memory, 2D
// animations drawn by their first frame into 8-bit pictures, and entries played as sounds.
#include "frontend/orvaneScreens.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/menuInput.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The cells of a picture: low byte the colour index, high byte 1 when drawn. Kept for the
// program's life so that a menu redrawn every frame allocates nothing.
std::vector<uint16_t> frameCells;
// Kept at 320 x 200 cells, whereas frameCells grows to the largest picture asked for.
std::vector<uint16_t> doubledCells;

// The first frame's parts (kind 1 with a point) into a cleared cell buffer.
void blitFirstFrame(const SpriteAnimation& animation, int x, int y, uint16_t* cells, int width, int height) {
    // The buffer is shared between calls, so without clearing it the cells of the previous picture
    // would be drawn again. Callers must check hasFirstFrame before, as front() needs a frame.
    std::fill(cells, cells + size_t(width) * size_t(height), uint16_t(0));
    for (const SpriteItem& item : animation.frames.front().items)
        if (item.kind == 1 && !item.points.empty())
            blitSpriteRows(spritePartNumber(item), x + item.points[0].x, y + item.points[0].y + 1, cells, animation.parts, width,
                           height);
}

bool hasFirstFrame(const SpriteAnimation* animation) { return animation && !animation->frames.empty(); }

} // namespace

std::vector<uint8_t> readPakEntry(int entry, const char* archive) {
    std::vector<uint8_t> bytes;
    // A missing or empty entry gives an empty vector, which callers use as the sign of failure.
    const int size = getPakSize(archive, entry);
    if (size <= 0)
        return bytes;
    int loaded = 0;
    uint8_t* data = loadPak(archive, entry, &loaded);
    // Taking the smaller of the two sizes keeps the copy within what was loaded. The loaded block
    // belongs to this function and is freed once copied.
    if (data)
        bytes.assign(data, data + std::min(size, loaded));
    std::free(data);
    return bytes;
}

void deleteSpriteAnimation(SpriteAnimation* animation) { delete animation; }

void releaseSpriteAnimation(SpriteAnimation* animation) { deleteSpriteAnimation(animation); }

SpriteAnimationHolder loadSpriteAnimation(int entry, const char* archive) {
    return makeSpriteAnimation(readPakEntry(entry, archive));
}

SpriteAnimationHolder makeSpriteAnimation(const std::vector<uint8_t>& bytes) {
    // Data of 24 bytes or less gives a null holder, which both drawing functions accept and draw
    // nothing for.
    if (bytes.size() <= 24)
        return nullptr;
    SpriteAnimationHolder animation(new SpriteAnimation);
    parseSpriteAnimation(animation.get(), bytes.data(), int(bytes.size()));
    return animation;
}

// Draws onto the picture and returns the box around the pixels it set, for use as a mouse target.
// Parts drawn over each other count once, since the box is taken from the finished cells; with
// nothing drawn it is the default box.
PixelBox renderSpriteAnimationFrame(const SpriteAnimation* animation, int x, int y, uint8_t* picture, int width, int height) {
    PixelBox box;
    if (!hasFirstFrame(animation) || !picture || width <= 0 || height <= 0)
        return box;
    const size_t cells = size_t(width) * size_t(height);
    // The buffer never shrinks, so after a larger picture it has cells beyond this one's; the
    // loops stop at the current size.
    if (frameCells.size() < cells)
        frameCells.resize(cells);
    blitFirstFrame(*animation, x, y, frameCells.data(), width, height);
    for (size_t i = 0; i < cells; ++i) {
        // The separate flag allows colour 0 to be drawn: cell 0x0100 writes a 0, while 0x0000
        // leaves the picture as it is.
        if (!(frameCells[i] & 0x100))
            continue;
        picture[i] = uint8_t(frameCells[i]);
        const int column = int(i % size_t(width)), row = int(i / size_t(width));
        box.left = std::min(box.left, column);
        box.right = std::max(box.right, column);
        box.top = std::min(box.top, row);
        box.bottom = std::max(box.bottom, row);
    }
    return box;
}

// The animation is laid out at 320 x 200 and each drawn cell then fills a 2 x 2 block, so the
// target must hold 640 x 400 bytes.
void drawSpriteAnimationDoubled(const SpriteAnimation* animation, int x, int y, uint8_t* picture640) {
    if (!hasFirstFrame(animation) || !picture640)
        return;
    if (doubledCells.empty())
        doubledCells.resize(size_t(screenBytes));
    blitFirstFrame(*animation, x, y, doubledCells.data(), screenWidth, screenHeight);
    for (int row = 0; row < screenHeight; ++row)
        for (int column = 0; column < screenWidth; ++column) {
            const uint16_t cell = doubledCells[size_t(row * screenWidth + column)];
            if (!(cell & 0x100))
                continue;
            // Column 10 of row 3 starts at 6 * 640 + 20 = 3860 and fills 3860, 3861, 4500 and
            // 4501.
            uint8_t* at = picture640 + size_t(2 * row) * 640 + size_t(2 * column);
            at[0] = at[1] = at[640] = at[641] = uint8_t(cell);
        }
}

void playResourceSample(int entry) {
    const std::vector<uint8_t> bytes = readPakEntry(entry, "OBR_RESS");
    if (!bytes.empty())
        playSampleBuffer(bytes.data(), int(bytes.size()));
}

// An entry too short for picture and palette is logged and returned empty, so callers need only
// test empty().
std::vector<uint8_t> readOrvaneBackground(int entry) {
    std::vector<uint8_t> bytes = readPakEntry(entry, "OBR_RESS");
    if (bytes.size() < size_t(kOrvaneBackgroundBytes)) {
        std::printf("[MAIN] Orvane screen: entry %d of OBR_RESS has %s, a picture needs %d\n", entry,
                    countedWords(static_cast<long long>(bytes.size()), "byte", "bytes").c_str(), kOrvaneBackgroundBytes);
        bytes.clear();
    }
    return bytes;
}

// The background must be a full one from readOrvaneBackground, since the palette is read from
// behind its pixels without a check.
void showOrvaneBackgroundPalette(int entry, const std::vector<uint8_t>& background) {
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", entry);
    // Shown only: currentPalette stays the game's, which a save made from the screen stores.
    uint8_t palette[768];
    copyPaletteEntries(background.data() + screenBytes, palette);
    convertGamePalette(palette);
    applyPalette(palette);
}

std::vector<uint8_t> openOrvaneBackground(int entry) {
    std::vector<uint8_t> background = readOrvaneBackground(entry);
    if (!background.empty())
        showOrvaneBackgroundPalette(entry, background);
    return background;
}

// Shows what auxScreenBuffer holds at that moment, so a screen has to finish drawing there first.
void presentOrvaneScreen() {
    beginGameView();
    uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight);
    flushPrimitiveBatches();
}

// The quit test ends the wait even when a key stays down. The mouse button is watched only on
// request.
void waitOrvaneRelease(bool mouseButtonToo) {
    while ((isMenuInputHeld() || (mouseButtonToo && readMenuMouse().held)) && !isQuitRequested())
        waitNextFrame();
}

// A pointer outside the picture gives the default point. The far edges are excluded: x of 319.5 is
// accepted, 320 is not.
GamePoint orvaneMousePoint(const MenuMouse& mouse) {
    GamePoint point;
    float x = 0, y = 0;
    if (mouseGamePoint(mouse, &x, &y) && x >= 0 && y >= 0 && x < screenWidth && y < screenHeight)
        point = {x, y};
    return point;
}

// The functions are matched to the members by position, so their order must follow the declaration
// of OrvaneScreenCalls.
OrvaneScreenCalls orvaneScreenCalls = {playOrvaneVideo,    writeOrvaneSave, loadOrvaneSave, readOrvaneSaveHeader,
                                       playResourceSample, runObjectAction, setSoundFont,   saveOptionsFile};
