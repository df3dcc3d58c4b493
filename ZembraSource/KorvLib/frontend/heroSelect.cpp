// The first game's hero choice: two heroes side by side, one framed; each hero's description in a
// book, after which Enter takes the hero and anything else goes back to the choice.
#include "frontend/frontend.h"
#include "frontend/menuInput.h"
#include "frontend/startRoutines.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstring>

namespace {

// Runs the choice as a loop in selectHero that blocks until a hero is taken, the choice is
// cancelled or the program quits. Each outer pass reloads the choice picture, lets the inner loop
// move the frame, then gives the confirmed hero to describeHero; what lastKey holds afterwards
// decides between returning the hero and another pass. The helpers work through shared picture
// buffers: secondPictureBuffer supplies the unframed picture for each redraw, and composeBuffer
// holds the framed one that describeHero starts from.
constexpr int kLeft = 0, kRight = 1;
constexpr int kHeroWidth = 139, kHeroHeight = 180;
constexpr int kCVarRightText = 5, kCVarLeftText = 6, kCVarHero = 8;

// Copies a box of one 320 x 200 picture into the same place of another.
void copyBox(const uint8_t* from, uint8_t* to, int left, int top, int width, int height) {
    // Nothing is clipped here, so the caller must keep the box inside both pictures; left + width
    // may be at most 320 and top + height at most 200.
    for (int y = top; y < top + height; ++y)
        std::memcpy(to + y * screenWidth + left, from + y * screenWidth + left, size_t(width));
}

// The picture with the chosen hero framed, uploaded.
void showSelection(int hero) {
    copyScreen(secondPictureBuffer, auxScreenBuffer);
    drawBigFrame(hero == kLeft ? 80 : 240, 100, 160, 200);
    // Puts the unframed pixels back over the middle of what drawBigFrame drew, so the frame shows
    // only around the hero. For the left one, x 10 to 148 and y 10 to 189 are restored.
    copyBox(secondPictureBuffer, auxScreenBuffer, hero == kLeft ? 10 : 170, 10, kHeroWidth, kHeroHeight);
    copyScreen(auxScreenBuffer, composeBuffer);
    uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
}

// The hero's description on its paper, the other half of the choice picture beside it.
void describeHero(int hero) {
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", 14);
    copyScreen(composeBuffer, auxScreenBuffer);
    setScreenClip(0, 0, 319, 199);
    loadPakInto("OBR_RESS", 14, cameraPictureBuffer, pictureBufferBytes);
    // The paper covers the half away from the hero: for the left one x 160 to 318, so the framed
    // hero stays in view at x 0 to 159.
    copyBox(cameraPictureBuffer, auxScreenBuffer, hero == kLeft ? 160 : 0, 0, 159, 199);
    copyScreen(auxScreenBuffer, cameraPictureBuffer);
    if (hero == kLeft) {
        showBook(gameConstant(kCVarLeftText) + 1, 165, 5, 314, 194, 2, 15, 0, 1);
        // Set before the player accepts the hero. Going back and viewing the other one overwrites
        // it, but a cancel after that leaves the last value in place.
        setGameConstant(kCVarHero, 1);
    } else {
        showBook(gameConstant(kCVarRightText) + 1, 5, 5, 154, 194, 2, 15, 0, 0);
        setGameConstant(kCVarHero, 0);
    }
}

const char* waitingText() {
    if (gameLanguage == "FRANCAIS")
        return "Veuillez Patienter...";
    if (gameLanguage == "ITALIANO")
        return "Attendere Prego...";
    if (gameLanguage == "ESPAGNOL")
        return "Por Favor Espere...";
    if (gameLanguage == "DEUTSCH")
        return "Bitte Warten...";
    return "Please Wait...";
}

int heroUnder(float gameX) { return gameX < 160 ? kLeft : kRight; }

} // namespace

int selectHero() {
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", 10);
    std::memset(screenBuffer, 0, screenBytes);
    int hero = kLeft;
    for (bool firstPass = true; !isQuitRequested(); firstPass = false) {
        loadPakInto("OBR_RESS", 10, cameraPictureBuffer, pictureBufferBytes);
        std::memcpy(secondPictureBuffer, cameraPictureBuffer, pictureBufferBytes);
        waitNextFrame();
        submitBackgroundLayer();
        stopMusic();
        showSelection(hero);
        if (firstPass) {
            beginGameView();
            flushPrimitiveBatches();
            fadeInScreen(64, 0);
            // Waits out a press still held from before this screen; otherwise the test below would
            // take it as a confirmation at once.
            while ((Click != 0 || key != 0) && !isQuitRequested())
                waitNextFrame();
        }

        PointerMemory pointer; // the choice shown again keeps its hero under a pointer that rests
        bool confirmed = false;
        while (!confirmed && !isQuitRequested()) {
            waitNextFrame();
            submitBackgroundLayer();
            lastKey = key;
            if (key == kKeyConfirm || Click != 0) {
                confirmed = true;
                break;
            }
            if (JoyD & kJoySideways) {
                // Left wins when both directions are held.
                hero = (JoyD & kJoyLeft) ? kLeft : kRight;
                showSelection(hero);
                // One step per press: the loop goes on only once all of JoyD is clear, so a held
                // up, down or run bit delays it too.
                while (JoyD != 0 && !isQuitRequested())
                    waitNextFrame();
                continue;
            }
            const MenuMouse mouse = readMenuMouse();
            float gameX = 0, gameY = 0;
            // Only a pointer move that lands on the other hero redraws. The split is at the
            // middle: x 159 is left, 160 is right.
            if (takePointerMove(pointer, mouse, false) && mouseGamePoint(mouse, &gameX, &gameY) && gameX >= 0 &&
                heroUnder(gameX) != hero) {
                hero = heroUnder(gameX);
                showSelection(hero);
            }
            bool clickHandled = false;
            if (mouse.clicked && !isGameInputBlocked() && mouseGamePoint(mouse, &gameX, &gameY) && gameX >= 0) {
                hero = heroUnder(gameX); // chosen, drawn at the next redraw
                clickHandled = true;
            }
            // A click in the same frame outranks the cancel key.
            if (key == kKeyCancel && !clickHandled) {
                std::memset(screenBuffer, 0, screenBytes);
                fadeOutScreen(64, 0);
                std::printf("[MENU] Hero choice cancelled with Esc: no hero chosen\n");
                return -1;
            }
        }
        // Unconfirmed here means a quit request, which returns -1 just as a cancel does.
        if (!confirmed)
            break;

        fadeOutScreen(64, 0);
        boundBook = 0;
        describeHero(hero);
        std::memset(screenBuffer, 0, screenBytes);
        if (lastKey != kKeyConfirm)
            continue; // back to the choice, the same hero framed
        std::memset(auxScreenBuffer, 0, screenBytes);
        std::memset(composeBuffer, 0, screenBytes);
        const char* text = waitingText();
        useFont(gameFont, 15);
        // Centred on x 160: a text 100 wide starts at 110.
        drawGameText(160 - measureTextWidth(text) / 2, 92, auxScreenBuffer, text);
        copyScreen(auxScreenBuffer, composeBuffer);
        uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
        submitBackgroundLayer();
        waitNextFrame();
        std::printf("[MENU] Hero chosen: %s\n", hero == kLeft ? "left" : "right");
        return hero;
    }
    return -1;
}
