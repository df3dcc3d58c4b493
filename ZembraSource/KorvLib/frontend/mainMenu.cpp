// The main menu of games 0, 2 and 3: new game, load, quit (and the third game's difficulty), by
// keys, the action button, a controller's directions and the mouse, with a pulsing highlight bar.
#include "frontend/frontend.h"
#include "frontend/menuInput.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Millisecond tick at which the selection last moved; 0 means it has not moved yet, and
// menuHighlightWidening then returns 0.
uint32_t menuHighlightStart = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Row 2 has two meanings: quit in the three-entry menus, difficulty in the third game, whose quit
// is row 3. runMainMenu turns that 3 back into kQuit, so its callers see one quit value.
constexpr int kNewGame = 0, kQuit = 2, kDifficulty = 2, kVeld3Quit = 3;

int entryCount() { return gameId == VELD3 ? 4 : 3; }
int rowHeight() { return gameId == VELD1 ? 16 : gameId == VELD2 ? menuLineHeight : 14; }
// The second game centres its three rows on y = 100: a line height of 16 gives 100 - 24 = 76.
int firstRowY() { return gameId == VELD1 ? 76 : gameId == VELD2 ? 100 - (3 * menuLineHeight) / 2 : 79; }
int rowY(int row) { return firstRowY() + row * rowHeight(); }

// The entry under a point in game units, -1 when none.
int rowAt(float gameX, float gameY) {
    if (gameX < 8 || gameX > 311)
        return -1;
    // Each row includes its top edge and excludes its bottom one, so neighbours never both match:
    // in the first game y = 91.5 is row 0 and y = 92 is row 1.
    for (int row = 0; row < entryCount(); ++row)
        if (gameY >= float(rowY(row)) && gameY < float(rowY(row) + rowHeight()))
            return row;
    return -1;
}

int mouseRow(const MenuMouse& mouse) {
    float x = 0, y = 0;
    return mouseGamePoint(mouse, &x, &y) ? rowAt(x, y) : -1;
}

// The second and third games' menu palette (768 bytes of "OBR_RESS") becomes the current one.
void applyMenuPalette() {
    // The camera picture buffer is only scratch space here: its first 768 bytes are overwritten
    // and converted in place before the copy to currentPalette.
    const int entry = gameId == VELD2 ? 59 : 47;
    uint8_t* palette = loadResourceOrExit(entry, 768);
    std::memcpy(cameraPictureBuffer, palette, 768);
    std::free(palette);
    convertGamePalette(cameraPictureBuffer);
    copyPaletteEntries(cameraPictureBuffer, currentPalette);
    applyPalette(currentPalette);
}

// The bar grows by w pixels on both sides and is then clamped. With w = 6 the left edge would be
// 10 - 6 = 4 and stops at 8. In the second game the limits are the frame's own inner edges, so the
// bar stays exactly as wide as the frame's inside.
void drawHighlightBar(int row) {
    const uint64_t now = getMillisecondTicks();
    const int w = menuHighlightWidening(now, menuHighlightStart);
    int left = 10 - w, right = 309 + w, minimum = 8, maximum = 311;
    if (gameId == VELD2) {
        left = frameInnerRect[0] - w, right = frameInnerRect[2] + w;
        minimum = frameInnerRect[0], maximum = frameInnerRect[2];
    }
    left = left < minimum ? minimum : left;
    right = right > maximum ? maximum : right;
    fillScreenRect(left, rowY(row), right, rowY(row) + rowHeight(), uint8_t(menuHighlightColour(now)));
}

void showMenuPicture() { uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight); }

} // namespace

// Pulses between 100 and 108, starting over every 785 ms or so, because the absolute value folds
// the sine's negative half up. At 200 ms, sin(0.8) is about 0.717, times 8 is 5.7, giving colour
// 105.
int menuHighlightColour(uint64_t nowMs) { return 100 + int(8.0 * std::fabs(std::sin(0.004 * double(nowMs)))); }

// One half sine wave over the 250 ms after a move: 0 at the start, 6 pixels at 125 ms, and back to
// 0. The test for nowMs < movedAtMs must come before the subtraction, which is unsigned and would
// wrap to a huge value.
int menuHighlightWidening(uint64_t nowMs, uint64_t movedAtMs) {
    if (movedAtMs == 0 || nowMs < movedAtMs || nowMs - movedAtMs >= 250)
        return 0;
    return int(std::sin(kPi * double(nowMs - movedAtMs) / 250.0) * 6.0);
}

// Paints the background first and the entries over it, so each call repaints the whole menu. Row i
// shows message 11 + i, which ties the row numbers to the order of the texts.
void drawMenuEntries(int selection) {
    if (gameId == VELD3) {
        if (fullScreenPictureHook)
            fullScreenPictureHook("OBR_RESS", 13);
        loadPakInto("OBR_RESS", 13, auxScreenBuffer, screenBytes + 800); // a picture it cannot read leaves the last
    } else {
        drawBigFrame(160, 100, 320, 80);
    }
    for (int i = 0; i < entryCount(); ++i) {
        const int y = rowY(i);
        if (i != selection) {
            drawCentredMessageShadow(160, y, 11 + i, 4);
        } else if (gameId == VELD3) {
            // The third game marks the selected entry by colour 1 and a one-pixel drop instead of
            // a bar.
            drawCentredMessage(160, y + 1, 11 + i, 1, 4);
        } else {
            // The bar has to be drawn before its text, which it would otherwise cover.
            drawHighlightBar(i);
            drawCentredMessage(160, y, 11 + i, 15, 4);
        }
    }
}

// Returns 0 for new game, 1 for load, 2 for quit, and -1 when the time runs out or the program is
// quitting. A choice made in one pass is acted on in the next, after the menu has been redrawn
// with the chosen row selected.
int runMainMenu() {
    clearScreenBuffers();
    if (gameId == VELD2 || gameId == VELD3)
        applyMenuPalette();
    drawMenuEntries(0);
    beginGameView();
    showMenuPicture();
    flushPrimitiveBatches();
    fadeInScreen(16, 0);

    PointerMemory pointer; // each opening starts from the pointer where it rests
    const int32_t limit = gameId == VELD3 ? 900 : 65536;
    int32_t chrono = 0;
    startChrono(&chrono);
    int selection = 0, choice = -1, result = -1;
    // Starts true so that a key still held from the screen before does not choose an entry here.
    bool waitRelease = true;
    for (;;) {
        clearScreenBuffers();
        drawMenuEntries(selection);
        showMenuPicture();
        beginGameView();
        // Must be tested before the general case, since kDifficulty equals kQuit. The menu then
        // carries on with a fresh time limit, and waits for the release of whatever closed the
        // difficulty menu.
        if (choice == kDifficulty && gameId == VELD3) {
            runDifficultyMenu();
            choice = -1;
            waitRelease = true;
            startChrono(&chrono);
        } else if (choice >= 0) {
            result = choice;
            break;
        }
        // Checked after the choice, so an entry picked just before the limit still counts.
        if (getElapsedTicks(chrono) > limit || isQuitRequested()) {
            result = -1;
            break;
        }

        const int32_t before = gameTimer;
        waitNextFrame();
        if (gameId == VELD3 && gameTimer - before > 30)
            startChrono(&chrono); // a long stall is not the player's idleness
        if (windowChanged) {
            clearWindowChangedFlag();
            drawMenuEntries(selection);
            showMenuPicture();
        }

        const MenuMouse mouse = readMenuMouse();
        // Hovering selects only when the pointer has really moved; a mouse resting on a row would
        // otherwise undo each move made by key.
        if (takePointerMove(pointer, mouse, true)) {
            if (gameId == VELD3)
                startChrono(&chrono);
            const int row = mouseRow(mouse);
            if (row >= 0 && row != selection) {
                selection = row;
                menuHighlightStart = uint32_t(getMillisecondTicks());
                startChrono(&chrono);
            }
        }
        // A click does not depend on hovering or on waitRelease: it selects and chooses the row
        // under the pointer even if the mouse has not moved.
        if (mouse.clicked && !isGameInputBlocked()) {
            const int row = mouseRow(mouse);
            if (row >= 0) {
                playMenuSound("Select.wav");
                selection = choice = row;
            }
        }

        // One press gives one step: after each move or choice, input is ignored until everything
        // is let go. The test on choice keeps a key from replacing a row clicked in this same
        // pass.
        if (waitRelease) {
            waitRelease = isMenuInputHeld();
        } else if (choice < 0 && !isGameInputBlocked()) {
            const int move = (JoyD & kJoyUp) ? -1 : (JoyD & kJoyDown) ? 1 : 0;
            if (move != 0) {
                // Adding entryCount() keeps the sum from going negative, so the selection wraps:
                // with three entries, up from row 0 gives (0 - 1 + 3) % 3 = 2.
                selection = (selection + move + entryCount()) % entryCount();
                menuHighlightStart = uint32_t(getMillisecondTicks());
                playMenuSound("Navigation.wav");
                startChrono(&chrono);
                waitRelease = true;
            } else if (key == kKeyConfirm || Click) {
                playMenuSound("Select.wav");
                choice = selection;
                waitRelease = true;
            }
        }

        if (controllerHelpHook)
            controllerHelpHook();
        flushPrimitiveBatches();
    }

    // No confusion with difficulty is possible here, because that choice never leaves the loop.
    if (gameId == VELD3 && result == kVeld3Quit)
        result = kQuit;
    if (result == kQuit)
        fadeOutScreen(16, 0);
    // Keeps the press that made the choice from acting on whatever comes next.
    waitForMenuInputRelease();
    std::printf("[MENU] Main menu: %s\n", result == kNewGame ? "new game"
                                          : result == 1      ? "load"
                                          : result == kQuit  ? "quit"
                                                             : "timed out");
    return result;
}
