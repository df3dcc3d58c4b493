// The pictures the scripts show: a book over a picture, and a full-screen picture held until a
// key, a click or its delay ends it.
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/floor.h"
#include "world/gameState.h"
#include "world/world.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kPictureArchive = "OBR_RESS";
constexpr int kPaletteBytes = 768;
constexpr uint8_t kEscapeKey = 27;

// A picture of the resource archive into cameraPictureBuffer. An entry that cannot be loaded, or
// that is larger than the buffer, is refused: the buffer keeps what it held and the screen goes on.
void loadScriptPicture(int picture) {
    if (fullScreenPictureHook)
        fullScreenPictureHook(kPictureArchive, picture);
    if (!cameraPictureBuffer) {
        std::printf("[LIFE] Picture %d (script %d): no picture buffer yet, nothing loaded\n", picture, currentLifeNumber);
        return;
    }
    if (!loadPakInto(kPictureArchive, picture, cameraPictureBuffer, size_t(pictureBufferBytes)))
        std::printf("[LIFE] Picture %d of %s not loaded (script %d): the picture buffer is shown as it was\n", picture,
                    kPictureArchive, currentLifeNumber);
}

// The palette that follows the picture's pixels becomes the one in use. The third game's books
// take its interface colours; its full-screen pictures turn near-black entries black.
void usePicturePalette(bool interfaceColours, bool nearBlackToBlack) {
    if (!cameraPictureBuffer)
        return;
    uint8_t palette[kPaletteBytes];
    std::memcpy(palette, cameraPictureBuffer + screenBytes, sizeof palette);
    if (gameId == VELD3 && interfaceColours)
        setFixedPaletteColours(palette);
    if (gameId == VELD3 && nearBlackToBlack)
        for (int i = 0; i < kPaletteBytes; i += 3)
            if (palette[i] <= 2 && palette[i + 1] <= 2 && palette[i + 2] <= 2)
                palette[i] = palette[i + 1] = palette[i + 2] = 0;
    useGamePalette(palette);
}

// The frames of a full-screen picture: until its delay has passed (games 0 to 3) or a key or a
// click ends it, never before the minimum. True when Escape ended it.
bool holdPicture(uint32_t minimum, int32_t delay) {
    int32_t chrono = 0;
    startChrono(&chrono);
    for (;;) {
        waitNextFrame();
        if (isQuitRequested())
            break; // the program is ending: no picture holds it up
        beginGameView();
        submitBackgroundLayer();
        startQueuedSample();
        flushPrimitiveBatches();
        const uint32_t elapsed = uint32_t(getElapsedTicks(chrono));
        if (gameId != ORVANE && elapsed > uint32_t(int32_t(minimum) + delay))
            break;
        if (elapsed < minimum)
            continue;
        if (key != 0 || Click != 0)
            break;
    }
    return key == kEscapeKey;
}

} // namespace

void lifeReadOnPicture(LifeRun&) {
    int16_t w[8];
    for (int16_t& word : w)
        word = readLifeWord();
    if (lifeRunFault)
        return;
    const int16_t picture = w[0], text = w[1];
    freezeGameClock();
    changeMenuScreenDepth(true);
    fadeOutScreen(32, 0);
    loadScriptPicture(picture);
    usePicturePalette(true, false);
    bookPageTurnAnimation = 0;
    suspendScreenEffects(true);
    const bool menuWasOpen = menuScreenOpen;
    menuScreenOpen = true;
    showBook(text + 1, w[2], w[3], w[4], w[5], 0, w[6], w[7], -1); // never a page voice
    menuScreenOpen = menuWasOpen;
    suspendScreenEffects(false);
    if (gameId == VELD3)
        stopBookVoice();
    needCameraRefresh = 2;
    unfreezeGameClock();
    changeMenuScreenDepth(false);
}

void lifePicture(LifeRun& run) {
    changeMenuScreenDepth(true);
    const int16_t picture = readLifeWord();
    const int16_t delay = readLifeWord();
    int32_t sample = 0;
    if (gameId == ORVANE) {
        sample = evalVar();
        readLifeWord();
    } else {
        sample = readLifeWord();
    }
    if (lifeRunFault) {
        changeMenuScreenDepth(false);
        return;
    }
    freezeGameClock();
    if (gameId != ORVANE)
        stopLoopingSamples();
    loadScriptPicture(picture);
    clearGameMessages();
    std::memset(screenBuffer, 0, sizeof screenBuffer);
    const bool fades = gameId != VELD1;
    if (fades) {
        fadeOutScreen(16, 0);
        usePicturePalette(false, true);
    }
    if (cameraPictureBuffer)
        copyScreen(cameraPictureBuffer, composeBuffer);
    uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
    submitBackgroundLayer();
    // From here the picture covers the game: its fades are its own, not the scene's.
    const bool menuWasOpen = menuScreenOpen;
    menuScreenOpen = true;
    if (fades)
        fadeInScreen(16, 0);

    playSample(sample);
    const uint32_t minimum = gameId == VELD3 || gameId == ORVANE ? 60 : 0;
    const bool escapedIntro = holdPicture(minimum, delay) && gameId == VELD3 && introRunning;

    unfreezeGameClock();
    needCameraRefresh = 1;
    if (fades)
        fadeOutScreen(16, 0);
    menuScreenOpen = menuWasOpen;
    if (escapedIntro) {
        std::printf("[LIFE] Intro ended with Esc\n");
        while (key == kEscapeKey && !isQuitRequested())
            waitNextFrame();
        gameOver = 1;
        run.stop = true;
    }
    changeMenuScreenDepth(false);
}
