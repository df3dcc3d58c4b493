// The fifth game's difficulty menu: easy, normal or hard as three picture buttons; the one level
// chosen goes into all three difficulty settings. Cancel takes the highlighted choice.
#include "frontend/orvaneScreens.h"

#include "frontend/menuInput.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

// A loop draws the three buttons, reads pointer and keys, and ends once a choice from 0 to 2 is
// taken. Drawing and hit test use the same table, so a button and its clickable area move
// together. The settings are written only after the loop, so a missing background or a quit during
// it leaves them as they were.
struct DifficultyChoice {
    int x, normal, highlighted;
    const char* name;
};
constexpr DifficultyChoice kChoices[3] = {{41, 96, 97, "easy"}, {122, 98, 99, "normal"}, {206, 100, 101, "hard"}};
constexpr int kTop = 37, kBottom = 157, kWidth = 71;

// Both edges count: the first button covers x 41 to 112 and y 37 to 157. A point in the gap before
// the next button, at 122, gives -1.
int choiceAt(const GamePoint& point) {
    for (int c = 0; c < 3; ++c)
        if (point.x >= kChoices[c].x && point.x <= kChoices[c].x + kWidth && point.y >= kTop && point.y <= kBottom)
            return c;
    return -1;
}

} // namespace

void runOrvaneDifficultyMenu() {
    const std::vector<uint8_t> background = openOrvaneBackground(116);
    if (background.empty())
        return;
    const CoveringScreen covering;
    std::array<SpriteAnimationHolder, 3> normal, highlighted;
    for (int c = 0; c < 3; ++c) {
        normal[size_t(c)] = loadSpriteAnimation(kChoices[c].normal, "OBR_RESS");
        highlighted[size_t(c)] = loadSpriteAnimation(kChoices[c].highlighted, "OBR_RESS");
    }
    // The clamp keeps the stored level usable as an index into the three pictures.
    int highlight = std::clamp(int(difficultySettings.lifeLevel), 0, 2), taken = -1;
    // A key still held from the screen before must be let go before it counts here.
    bool waitRelease = true;
    PointerMemory pointer;
    while (taken < 0) {
        if (isQuitRequested())
            return; // the program ends: nothing is chosen
        std::memcpy(auxScreenBuffer, background.data(), size_t(screenBytes));
        for (int c = 0; c < 3; ++c)
            renderSpriteAnimationFrame(normal[size_t(c)].get(), kChoices[c].x, kTop, auxScreenBuffer, screenWidth, screenHeight);
        renderSpriteAnimationFrame(highlighted[size_t(highlight)].get(), kChoices[highlight].x, kTop, auxScreenBuffer,
                                   screenWidth, screenHeight);
        presentOrvaneScreen();
        waitNextFrame();

        const MenuMouse mouse = readMenuMouse();
        const int underMouse = choiceAt(orvaneMousePoint(mouse));
        // Following the pointer on every frame would undo a choice made with the keys.
        if (takePointerMove(pointer, mouse, true) && underMouse >= 0)
            highlight = underMouse;
        if (mouse.clicked && !isGameInputBlocked() && underMouse >= 0) {
            highlight = taken = underMouse;
        } else if (waitRelease) {
            waitRelease = isMenuInputHeld();
        } else if (key == 27 || key == 28 || Click) {
            taken = highlight;
        } else if (JoyD & 0x04) {
            highlight = wrapStep(highlight, -1, 3);
            waitRelease = true;
        } else if (JoyD & 0x08) {
            highlight = wrapStep(highlight, 1, 3);
            waitRelease = true;
        }
    }
    // Waits so that the press that chose does not act on the next screen as well.
    waitOrvaneRelease(true);
    for (int i = 0; i < 3; ++i)
        difficultySettings[i] = int16_t(taken);
    std::printf("[MAIN] Orvane difficulty: %s\n", kChoices[taken].name);
}
