// The third game's difficulty menu (the main menu and the pause menu open it): three settings,
// three presets and a row that leaves.
#include "frontend/frontend.h"
#include "frontend/menuInput.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>

// Runs a blocking loop that redraws seven rows each frame, then takes the mouse, then keys and
// joypad, and edits three global levels in place. Rows 0 to 2 each step one level, rows 3 to 5
// copy a preset over all three, and row 6 leaves. Changes count at once, so cancelling keeps them.
DifficultySettings difficultySettings;

namespace {

constexpr int kRows = 7, kRowHeight = 14, kLeaveRow = 6;
// Rows 2 and 3 are 16 apart, not 14, which parts settings from presets; y 90 and 91 therefore hit
// no row.
constexpr int kRowY[kRows] = {48, 62, 76, 92, 106, 120, 134};
// Rows 3 to 5: life, hero hits, villain hits.
constexpr int16_t kPresets[3][3] = {{2, 2, 0}, {1, 1, 1}, {0, 0, 2}};

void drawRowText(int x, int y, int message, bool selected) {
    if (selected)
        drawCentredMessage(x, y + 1, message, 1, 4);
    else
        drawCentredMessageShadow(x, y, message, 4);
}

void drawDifficultyRows(int selection) {
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", 13);
    loadPakInto("OBR_RESS", 13, auxScreenBuffer, screenBytes + 800); // a picture it cannot read leaves the last
    for (int row = 0; row < kRows; ++row) {
        const bool selected = row == selection;
        if (row < 3) {
            drawRowText(120, kRowY[row], 80 + row, selected);
            // Levels 0, 1 and 2 select messages 93, 94 and 95, so a level outside that range would
            // draw some other text.
            drawRowText(240, kRowY[row], 93 + difficultySettings[row], selected);
        } else {
            drawRowText(160, kRowY[row], 80 + row, selected);
        }
    }
}

// Adding 3 keeps a step of -1 from going negative: level 0 gives (0 - 1 + 3) % 3 = 2, and level 2
// stepped by 1 gives 6 % 3 = 0.
void stepSetting(int row, int step) { difficultySettings[row] = int16_t((difficultySettings[row] + step + 3) % 3); }

} // namespace

// Returns the row under the mouse, or -1 in the gap, outside the columns 8 to 311, or when the
// mouse maps to no game point.
int hitTestMenuRow() {
    float x = 0, y = 0;
    if (backBufferSize.width <= 0 || backBufferSize.height <= 0 || !mouseGamePoint(readMenuMouse(), &x, &y))
        return -1;
    if (x < 8 || x > 311)
        return -1;
    for (int row = 0; row < kRows; ++row)
        if (y >= float(kRowY[row]) && y < float(kRowY[row] + kRowHeight))
            return row;
    return -1;
}

void runDifficultyMenu() {
    int selection = 0;
    // Starts true so that the press that opened the menu is not taken as a choice in it.
    bool waitRelease = true;
    PointerMemory pointer;
    for (bool leave = false; !leave && !isQuitRequested();) {
        clearScreenBuffers();
        drawDifficultyRows(selection);
        uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight);
        beginGameView();
        waitNextFrame();

        bool confirm = false;
        const MenuMouse mouse = readMenuMouse();
        if (takePointerMove(pointer, mouse, true)) {
            const int row = hitTestMenuRow();
            if (row >= 0)
                selection = row;
        }
        // A click steps a setting forward only; on a preset or the leave row it joins the confirm
        // path that the keys use.
        if (mouse.clicked && !isGameInputBlocked()) {
            const int row = hitTestMenuRow();
            if (row >= 0) {
                selection = row;
                if (row < 3)
                    stepSetting(row, 1);
                else
                    confirm = true;
            }
        }

        // One press acts once: after any input the menu ignores keys until all are released, so
        // holding a direction does not repeat.
        if (waitRelease) {
            waitRelease = isMenuInputHeld();
        } else if (!confirm && isMenuInputHeld()) {
            waitRelease = true;
            if (JoyD & kJoyUp) {
                selection = (selection + kRows - 1) % kRows;
                playMenuSound("Navigation.wav");
            } else if (JoyD & kJoyDown) {
                selection = (selection + 1) % kRows;
                playMenuSound("Navigation.wav");
            } else if ((JoyD & kJoySideways) && selection < 3) {
                stepSetting(selection, (JoyD & kJoyLeft) ? -1 : 1);
                playMenuSound("Navigation.wav");
            } else if (key == kKeyConfirm || Click) {
                confirm = true;
            } else if (key == kKeyCancel) {
                leave = true;
            }
        }

        // Confirming on a setting row only plays the sound; presets fill the levels and stay in
        // the menu.
        if (confirm) {
            playMenuSound("Select.wav");
            if (selection >= 3 && selection < kLeaveRow)
                for (int i = 0; i < 3; ++i)
                    difficultySettings[i] = kPresets[selection - 3][i];
            leave = selection == kLeaveRow;
        }
    }
    std::printf("[MENU] Difficulty: life %d, hero hits %d, villain hits %d\n", difficultySettings[0], difficultySettings[1],
                difficultySettings[2]);
    // The closing press must end here, or the menu that opened this one could act on it.
    waitForMenuInputRelease();
}
