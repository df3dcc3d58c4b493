// The fifth game's main menu, at the start and in game: eight picture buttons on one background,
// chosen with the keys, a controller, the mouse or touch. The Windows edition draws the buttons that
// are not highlighted too, and with a 640 x 400 background in "640/OBR_RESS" the menu is also
// drawn at that size and handed to the custom pictures, once per change of what it shows.
#include "frontend/orvaneScreens.h"

#include "data/data.h"
#include "frontend/menuInput.h"
#include "platform/platform.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// loadOrvaneMenuPictures fills one set of pictures, and the loop in runOrvaneMainMenu draws from
// it until there is a result. Every pass draws the 320 x 200 screen; the 640 x 400 drawing is made
// after it, and only when the highlighted row or its pressed look changes. A choice takes two
// steps: a press marks the row and shifts its picture by one pixel, and the release completes or
// drops it.
constexpr int kMenuRows = 8;
// One byte for each pixel, then 768 palette bytes: 256768 in all.
constexpr int kHighResolutionBytes = 640 * 400 + 768;
constexpr int kChoiceDelayTicks = 8;
constexpr const char* kHighResolutionArchive = "640/OBR_RESS";

void loadSet(OrvaneMenuPictures::Set& set, bool normal, const char* archive) {
    for (int row = 0; row < kMenuRows; ++row)
        set[size_t(row)] =
            loadSpriteAnimation(normal ? orvaneMenuEntries[row].normal : orvaneMenuEntries[row].highlighted, archive);
}

// Each early return leaves highResolution unset, and the menu then runs at 320 x 200 alone.
void loadHighResolution(OrvaneMenuPictures& m) {
    if (options.customBackgrounds || !dataFileExists("640/OBR_RESS.PAK") ||
        getPakSize(kHighResolutionArchive, 1) != kHighResolutionBytes)
        return;
    m.background640 = readPakEntry(1, kHighResolutionArchive);
    // The size is tested again after reading, because readPakEntry returns fewer bytes when less
    // was loaded.
    if (m.background640.size() != size_t(kHighResolutionBytes))
        return;
    m.highResolution = true;
    loadSet(m.highlighted640, false, kHighResolutionArchive);
    loadSet(m.normal640, true, kHighResolutionArchive);
    for (int row = 0; row < kMenuRows; ++row) {
        const int entry = orvaneMenuEntries[row].highlighted;
        // A row whose entry has the same size in both archives is taken to hold the small picture,
        // which must be doubled to fill its place.
        m.doubled[size_t(row)] = getPakSize(kHighResolutionArchive, entry) == getPakSize("OBR_RESS", entry);
    }
    // The buffers get their size once here; the drawing functions write into them without
    // checking.
    m.picture640.resize(640 * 400);
    m.rgba640.resize(640 * 400 * 4);
}

// A row's picture into the 640 x 400 drawing at its place.
void drawRow640(OrvaneMenuPictures& m, int row, bool highlighted, int offset) {
    const OrvaneMenuEntry& e = orvaneMenuEntries[row];
    // drawSpriteAnimationDoubled takes 320 x 200 coordinates and doubles them itself, while the
    // other path doubles them first. An x of 39 ends at 78 either way, or at 80 with the offset of
    // 1.
    if (m.doubled[size_t(row)])
        drawSpriteAnimationDoubled((highlighted ? m.highlighted : m.normal)[size_t(row)].get(), e.x + offset, e.y + offset,
                                   m.picture640.data());
    else
        renderSpriteAnimationFrame((highlighted ? m.highlighted640 : m.normal640)[size_t(row)].get(), 2 * (e.x + offset),
                                   2 * (e.y + offset), m.picture640.data(), 640, 400);
}

} // namespace

// Call it only when highResolution is set, since the background and the buffers are empty
// otherwise.
void drawOrvaneMenuHighResolution(OrvaneMenuPictures& m, int highlighted, int offset, int state) {
    // The copy is as long as picture640, which leaves out the palette at the end of the
    // background.
    std::memcpy(m.picture640.data(), m.background640.data(), m.picture640.size());
    for (int row = 0; row < kMenuRows; ++row)
        if (row != highlighted)
            drawRow640(m, row, false, 0);
    drawRow640(m, highlighted, true, offset);
    const uint8_t* palette = m.background640.data() + 640 * 400;
    for (size_t i = 0; i < m.picture640.size(); ++i) {
        const uint8_t* colour = palette + 3 * m.picture640[i];
        uint8_t* out = m.rgba640.data() + 4 * i;
        out[0] = colour[0], out[1] = colour[1], out[2] = colour[2], out[3] = 255;
    }
    // The 320 x 200 screen goes along with the large picture, so drawOrvaneMenuScreen must have
    // drawn the same state before this.
    if (pictureAtOwnSizeHook)
        pictureAtOwnSizeHook("COINS", state, m.rgba640.data(), 640, 400, auxScreenBuffer);
}

void drawOrvaneMenuScreen(const OrvaneMenuPictures& m, int highlighted, int offset) {
    std::memcpy(auxScreenBuffer, m.background.data(), size_t(screenBytes));
    // The normal pictures are loaded for the Windows edition alone; otherwise only the highlighted
    // button is drawn over the background.
    if (m.windowsEdition)
        for (int row = 0; row < kMenuRows; ++row)
            if (row != highlighted)
                renderSpriteAnimationFrame(m.normal[size_t(row)].get(), orvaneMenuEntries[row].x, orvaneMenuEntries[row].y,
                                           auxScreenBuffer, screenWidth, screenHeight);
    const OrvaneMenuEntry& e = orvaneMenuEntries[highlighted];
    renderSpriteAnimationFrame(m.highlighted[size_t(highlighted)].get(), e.x + offset, e.y + offset, auxScreenBuffer, screenWidth,
                               screenHeight);
}

bool loadOrvaneMenuPictures(OrvaneMenuPictures& m) {
    m.background = openOrvaneBackground(1);
    if (m.background.empty())
        return false;
    useGamePalette(m.background.data() + screenBytes); // the menu's palette becomes the one in use
    loadSet(m.highlighted, false, "OBR_RESS");
    m.windowsEdition = hasWindowsEditionCameras();
    if (m.windowsEdition) {
        loadSet(m.normal, true, "OBR_RESS");
        loadHighResolution(m);
        std::printf("[MAIN] Orvane menu: Windows edition, %s\n", m.highResolution ? "made at 640 x 400 too" : "320 x 200");
    }
    return true;
}

// Returns the chosen row, 0 to 7, or -1 for going back to the game. When the pictures cannot be
// loaded, mode 0 answers 7, the quit choice, and other modes answer -1. Only mode 1 lets the
// player leave with key 27.
int runOrvaneMainMenu(int mode) {
    OrvaneMenuPictures m;
    if (!loadOrvaneMenuPictures(m))
        return mode == 0 ? 7 : -1;

    // A result of -2 means no decision yet; lastState at -1 matches no state, so the first pass
    // makes the large drawing.
    int highlighted = 0, pressed = -1, result = -2, lastState = -1;
    bool pressedByMouse = false, waitRelease = true;
    int32_t pressTick = 0;
    PointerMemory pointer;
    for (bool first = true; result == -2; first = false) {
        if (isQuitRequested()) {
            result = 7; // the program ends: as the quit choice
            break;
        }
        const int offset = pressed >= 0 ? 1 : 0;
        drawOrvaneMenuScreen(m, highlighted, offset);
        // Each row has two states, at rest and pressed: row 3 gives 6 and 7.
        const int state = 2 * highlighted + offset;
        if (m.highResolution && state != lastState) {
            drawOrvaneMenuHighResolution(m, highlighted, offset, state);
            lastState = state;
        }
        presentOrvaneScreen();
        if (first)
            fadeInScreen(16, 0);
        waitNextFrame();

        const MenuMouse mouse = readMenuMouse();
        const GamePoint point = orvaneMousePoint(mouse);
        const int rowUnderMouse = hitOrvaneMenuRow(point.x, point.y);
        // While a row is pressed, neither pointer nor keys can move the highlight away from it.
        if (pressed < 0) {
            if (takePointerMove(pointer, mouse, true) && rowUnderMouse >= 0)
                highlighted = rowUnderMouse;
            if (mouse.clicked && !isGameInputBlocked() && rowUnderMouse >= 0) {
                highlighted = pressed = rowUnderMouse;
                pressedByMouse = true;
                pressTick = gameTimer;
            } else if (waitRelease) {
                waitRelease = isMenuInputHeld();
            } else if (mode == 1 && key == 27) {
                playMenuSound("Back.wav");
                result = -1;
            } else if (JoyD & 0x0F) {
                highlighted = wrapStep(highlighted, (JoyD & 0x05) ? -1 : 1, kMenuRows); // up or left: back
                waitRelease = true;
                playMenuSound("Navigation.wav");
            } else if (key == 28 || Click) {
                pressed = highlighted;
                pressedByMouse = false;
                pressTick = gameTimer;
            }
        } else {
            // Only the device that made the press is watched for its release.
            const bool held = pressedByMouse ? mouse.held : (key == 28 || Click != 0);
            // Even a short tap shows the pressed picture for 8 ticks before it counts.
            if (!held && gameTimer - pressTick >= kChoiceDelayTicks) {
                // Letting the mouse button go away from the pressed row drops the choice and the
                // menu goes on; a key press has no such way out.
                if (!pressedByMouse || rowUnderMouse == pressed) {
                    result = pressed;
                    playMenuSound("Select.wav");
                }
                pressed = -1;
                waitRelease = true;
            }
        }
    }
    waitOrvaneRelease(false);
    std::printf("[MAIN] Orvane menu: %s\n", result >= 0 ? orvaneMenuEntries[result].label : "back to the game");
    return result;
}
