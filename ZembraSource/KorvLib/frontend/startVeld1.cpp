// The first game's start routine: title (and the attract intro when it runs out), main menu, hero
// choice, the opening and play, a loaded game, or a demonstration with a random hero.
#include "frontend/frontend.h"
#include "frontend/menuInput.h"
#include "frontend/startRoutines.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kCVarIntroSample = 0, kCVarIntroText = 3, kStartHeroCVar = 8;
constexpr int kPictureHead = 770;

// Waits up to `ticks` game ticks, or until a key or the action button.
void waitTicksOrPress(int ticks) {
    int32_t chrono = 0;
    startChrono(&chrono);
    while (getElapsedTicks(chrono) < ticks && key == 0 && Click == 0 && !isQuitRequested())
        waitNextFrame();
}

// The new game: the hero, then the opening (which the player's keys may skip) and play. The
// player who quits in the opening's pause menu, or loads a game there and plays it, goes back to
// the main menu.
void playNewGame() {
    if (selectHero() == -1)
        return;
    waitNextFrame();
    while (key != 0 && !isQuitRequested()) // a key still held would skip the opening
        waitNextFrame();
    if (!startGame(7, 1, 0)) {
        std::printf("[MAIN] Start routine: the opening was left through the pause menu\n");
        return;
    }
    startGame(0, 0, 1);
}

} // namespace

int showIntroVeld1() {
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", 13);
    int size = 0;
    uint8_t* picture = loadPak("OBR_RESS", 13, &size);
    if (picture && size >= kPictureHead + screenBytes)
        std::memcpy(composeBuffer, picture + kPictureHead, screenBytes);
    else // no picture to show: the text comes on black
        std::printf("[MENU] Entry 13 of OBR_RESS is %s: the intro shows no picture\n", picture ? "too small" : "missing");
    uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
    fadeInScreen(8, 0);
    std::memcpy(auxScreenBuffer, composeBuffer, screenBytes);
    flushPrimitiveBatches();
    std::free(picture);

    waitTicksOrPress(128);
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", 7);
    loadPakInto("OBR_RESS", 7, cameraPictureBuffer, pictureBufferBytes);
    waitTicksOrPress(48);

    playSample(gameConstant(kCVarIntroSample));
    boundBook = 1;
    showBook(gameConstant(kCVarIntroText) + 1, 48, 2, 260, 197, 1, 26, 0, -1);
    return 0;
}

void runVeld1Game() {
    menuLineHeight = 16;
    applyPalette(currentPalette);
    while (!isQuitRequested()) {
        enableSmokeEffect(true);
        if (showTitleScreen() == 0)
            showIntroVeld1();
        enableSmokeEffect(false);
        for (bool demo = false; !demo && !isQuitRequested();) {
            switch (runMainMenu()) {
            case 0: playNewGame(); break;
            case 1: playSavedGame(); break;
            case 2: quitFromMenu(); break;
            case -1:
                if (isQuitRequested())
                    break;
                setGameConstant(kStartHeroCVar, std::rand() & 1);
                // A demonstration that ran its course goes back to the title; the player who quit
                // in its pause menu, or loaded a game there and played it, comes to the main menu.
                if (startGame(7, 1, 0))
                    demo = true;
                else
                    std::printf("[MAIN] Start routine: the demonstration was left through the pause menu\n");
                break;
            default: break;
            }
        }
    }
}
