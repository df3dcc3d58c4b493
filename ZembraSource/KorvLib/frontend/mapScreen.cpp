// The third game's map: the map picture with a blinking arrow where the player is, opened by the
// map key during play, with the game clock frozen.
#include "frontend/mapScreen.h"

#include "frontend/frontend.h"
#include "frontend/menuInput.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTimeLimitTicks = 600; // only when the map shows an arrow
constexpr int kBlinkTicks = 30;

// A key or the action button; the map's own waits leave the directions out.
bool isKeyOrActionHeld() { return key != 0 || Click != 0; }

// The quit test lets the wait end even if the key is never let go.
void waitForKeyRelease() {
    while (isKeyOrActionHeld() && !isQuitRequested())
        waitNextFrame();
}

// Wiping the whole buffer is enough to remove the arrow: the map itself lies in the background
// layer and need not be drawn again.
void showArrow(bool visible, int x, int y) {
    std::memset(screenBuffer, 0, screenBytes);
    if (visible)
        drawMapArrow(x, y, screenBuffer);
}

} // namespace

// The bytes past kMapBytes of a longer entry are dropped. The loaded block is freed on both paths,
// and freeing null does nothing.
std::vector<uint8_t> readMapPicture() {
    int size = 0;
    uint8_t* bytes = loadPak("OBR_RESS", kMapEntry, &size);
    std::vector<uint8_t> map;
    if (bytes && size >= kMapBytes)
        map.assign(bytes, bytes + kMapBytes);
    else
        std::printf("[MLOOP] Map not shown: entry %d of OBR_RESS is %s (%d bytes needed)\n", kMapEntry,
                    bytes ? "too short" : "missing", kMapBytes);
    std::free(bytes);
    return map;
}

// The mask lines go to whatever maskRasterTarget points at, so it is switched to the picture and
// put back before returning.
void drawMapArrow(int x, int y, uint8_t* picture) {
    uint8_t* const previous = maskRasterTarget;
    maskRasterTarget = picture;
    // Seven lines fan upward from the tip: the outer six reach 4 pixels up and form the head, the
    // middle one reaches 12 and forms the shaft.
    const struct {
        int dx, dy, colour;
    } stem[] = {{-3, -4, 32}, {-2, -4, 33}, {-1, -4, 34}, {0, -12, 35}, {1, -4, 34}, {2, -4, 33}, {3, -4, 32}};
    for (const auto& line : stem)
        drawMaskLine(x, y, x + line.dx, y + line.dy, uint8_t(line.colour));
    // Three pairs of feathers slant up from the shaft to both sides. For a tip at (100, 50) the
    // first pair runs from (100, 39) to (97, 36) and (103, 36).
    for (const int f : {x - 3, x + 3}) {
        drawMaskLine(x, y - 11, f, y - 14, 37);
        drawMaskLine(x, y - 9, f, y - 12, 36);
        drawMaskLine(x, y - 7, f, y - 10, 35);
    }
    maskRasterTarget = previous;
}

void showMap() {
    int arrowX = 0, arrowY = 0;
    const bool arrow = getMapArrowPlace(currentFloor, currentRoom, arrowX, arrowY);
    std::printf("[MLOOP] Map opened: floor %d, room %d, %s\n", currentFloor, currentRoom,
                arrow ? "with its arrow" : "no arrow there");
    // Read before the clock is frozen or the screen changed, so the early return has nothing to
    // undo.
    const std::vector<uint8_t> map = readMapPicture();
    if (map.empty() || !cameraPictureBuffer)
        return;

    freezeGameClock();
    changeMenuScreenDepth(true);
    // The key that opened the map must be let go first, or it would close the map again at once.
    waitForKeyRelease();
    fadeOutScreen(32, 0);

    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", kMapEntry);
    // The palette lands right behind the pixels, which is why it is converted at offset
    // screenBytes.
    std::memcpy(cameraPictureBuffer, map.data(), map.size());
    convertGamePalette(cameraPictureBuffer + screenBytes);
    copyPaletteEntries(cameraPictureBuffer + screenBytes, currentPalette);
    applyPalette(currentPalette);
    std::memset(screenBuffer, 0, screenBytes);
    copyScreen(cameraPictureBuffer, composeBuffer);
    uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
    submitBackgroundLayer();
    const bool screenWasOpen = menuScreenOpen;
    menuScreenOpen = true;
    fadeInScreen(16, 0);

    // A key held by the end of the fade-in closes the map without entering the loop.
    if (!isKeyOrActionHeld()) {
        int32_t chrono = 0;
        startChrono(&chrono);
        bool shown = false; // the screen was cleared before the fade-in
        for (;;) {
            waitNextFrame();
            if (isQuitRequested() || isKeyOrActionHeld())
                break;
            const int32_t elapsed = getElapsedTicks(chrono);
            if (arrow && elapsed >= kTimeLimitTicks)
                break;
            // The arrow is on for ticks 0-29, off for 30-59, and so on. The buffer is redrawn only
            // when this state changes.
            const bool visible = arrow && (elapsed / kBlinkTicks) % 2 == 0;
            if (visible != shown) {
                showArrow(visible, arrowX, arrowY);
                shown = visible;
            }
            beginGameView();
            submitBackgroundLayer();
            flushPrimitiveBatches();
        }
    }

    fadeOutScreen(32, 0);
    menuScreenOpen = screenWasOpen;
    std::memset(screenBuffer, 0, screenBytes);
    // Unlike the wait at opening, this one includes the directions, so none is still held when
    // play resumes.
    waitForMenuInputRelease();
    lastJoyD = lastClick = lastKey = 0;
    needCameraRefresh = 2;
    // Unfrozen only after the fade and the wait, so that the time spent in them does not count as
    // game time.
    unfreezeGameClock();
    std::printf("[MLOOP] Map closed\n");
    changeMenuScreenDepth(false);
}
