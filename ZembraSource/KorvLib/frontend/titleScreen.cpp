// The first game's title screen: the picture fades in, and after three seconds a white flash and
// the body of the title flying away, unless the player presses something first.
#include "frontend/frontend.h"
#include "frontend/menuInput.h"
#include "frontend/startRoutines.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shows the title in two stages: a still picture, then, if nothing was pressed, a flash and a body
// that shrinks into the distance. Both stages poll pressedNow, and the press they leave behind
// decides the wait for release, the fade step and the result. currentPalette holds the title's
// colours meanwhile and is put back at the end.
constexpr int kTitlePictureHead = 770;    // the picture's pixels follow a head of this size
constexpr int kFlightTop = 141 * 320;     // the body flies over rows 0 to 140
constexpr int kStillTicks = 180;          // the picture alone, before the flight
constexpr int kFlightEndDistance = 16000; // the flight ends untouched beyond this distance

enum class Press { None, Key, Other };

// A key outranks the action button and the directions, because only a key is waited out at the
// end. Directions count during the flight but not over the still picture.
Press pressedNow(bool directionsCount) {
    if (key != 0)
        return Press::Key;
    if (Click != 0 || (directionsCount && JoyD != 0))
        return Press::Other;
    return Press::None;
}

void drawTitleBody(Body* body, int beta, int distance) {
    // Only the rows of the flight are cleared, so the picture below them stays in composeBuffer
    // from frame to frame.
    std::memset(composeBuffer, 0, kFlightTop);
    placeCameraAroundTarget(0, 0, 0, 8, beta, 0, distance);
    drawBodyModel(0, 0, 0, 0, 0, 0, body);
    uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
}

} // namespace

int showTitleScreen() {
    stopMusic();
    uint8_t* picture = loadResourceOrExit(2, kTitlePictureHead + screenBytes);
    if (fullScreenPictureHook)
        fullScreenPictureHook("OBR_RESS", 2);
    int bodySize = 0;
    uint8_t* bodyEntry = loadResourceOrExit(0, 1, &bodySize);
    std::unique_ptr<Body> body = parseBody(bodyEntry, size_t(bodySize), gameId);
    std::free(bodyEntry);
    if (!body) {
        std::printf("[MENU] Entry 0 of OBR_RESS is not a body\n");
        fatalFileError("OBR_RESS");
    }
    uint8_t* paletteEntry = loadResourceOrExit(1, 768);
    uint8_t titlePalette[768];
    copyPaletteBlock(paletteEntry, titlePalette);
    std::free(paletteEntry);

    applyPalette(titlePalette);
    setProjectionParameters(160, 100, 128, 500, 490);
    uint8_t savedPalette[768];
    // Kept so that currentPalette can be restored after the fade out.
    copyPaletteEntries(currentPalette, savedPalette);
    uint8_t black[768] = {};
    applyPalette(black);
    copyPaletteEntries(titlePalette, currentPalette);

    std::memcpy(composeBuffer, picture + kTitlePictureHead, screenBytes);
    std::memcpy(secondPictureBuffer, picture + kTitlePictureHead, screenBytes);
    std::free(picture);
    uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
    raiseMainWindow();
    fadeInScreen(8, 0);

    Press press = Press::None;
    int32_t chrono = 0;
    startChrono(&chrono);
    while (getElapsedTicks(chrono) <= kStillTicks && !isQuitRequested()) {
        press = pressedNow(false);
        if (press != Press::None)
            break;
        waitNextFrame();
    }

    if (press == Press::None && !isQuitRequested()) {
        playSample(gameConstant(4));
        uint8_t white[768];
        fillPalette(white, 63, 63, 63);
        // The first frame of the flight is shown all white for one frame, then the title's colours
        // return: this is the flash.
        applyPalette(white);
        int distance = 8920, beta = 256;
        drawTitleBody(body.get(), beta, distance);
        waitNextFrame();
        applyPalette(currentPalette);
        uploadBackgroundRect(composeBuffer, 0, 0, screenWidth, screenHeight);
        while (!isQuitRequested()) {
            press = pressedNow(true);
            if (press != Press::None)
                break;
            // Moves by elapsed ticks, so the speed does not hang on the frame rate. From 8920 at
            // 50 a tick, the distance passes 16000 after 142 ticks.
            for (int tick = 0; tick < frameTicks; ++tick) {
                distance += 50;
                beta -= 8;
            }
            if (distance > kFlightEndDistance)
                break;
            drawTitleBody(body.get(), beta, distance);
            waitNextFrame();
        }
    }

    body.reset();
    // Waits for the key to come up, so that the same press does not act on the screen that
    // follows.
    if (press == Press::Key)
        while (key != 0 && !isQuitRequested())
            waitNextFrame();
    fadeOutScreen(press == Press::None ? 16 : 32, 0);
    copyPaletteEntries(savedPalette, currentPalette);
    std::printf("[MENU] Title: %s\n", press == Press::None ? "ran out untouched" : "the player pressed");
    // A quit request without a press also gives 0, the same as a title that ran out.
    return press == Press::None ? 0 : 1;
}
