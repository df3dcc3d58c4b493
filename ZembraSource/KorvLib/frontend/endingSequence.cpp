// The first game's ending: the last room dims, the tree appears and burns in run-length flame
// frames over its picture, and the screen flashes yellow, then red.
#include "frontend/frontend.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Plays the ending from start to finish before returning. Entry 0 of the archive gives the palette
// and the tree's picture, and each later entry is a flame frame decoded over a fresh copy of that
// picture; the flashes change only the palette. Each timed phase goes through runTicks, which
// stops on a quit request, so control still falls through to the clean-up. The early returns all
// come before the clock is frozen and the menu state changed, so they have nothing to undo.
constexpr const char* endingArchive = "ENDSEQ";
constexpr int endingHead = 2;
constexpr int paletteBytes = 768;
// Entry 0 holds 2 leading bytes, then 768 of palette, so its pixels start at byte 770.
constexpr int pictureOffset = endingHead + paletteBytes;
constexpr int endingPictureBytes = pictureOffset + screenBytes;
constexpr int flameFrameTicks = 4;

// Runs frames for `ticks` ticks: before each, `step` with the ticks so far; the picture is drawn
// each frame.
template <class Step> void runTicks(int ticks, Step step) {
    // The step never sees t equal to `ticks`: with 15 ticks and frames of 4 it gets 0, 4, 8 and
    // 12. Callers that need the exact end state set it themselves afterwards.
    for (int t = 0; t < ticks && !isQuitRequested(); t += int(frameTicks)) {
        step(t);
        submitBackgroundLayer();
        waitNextFrame();
    }
}

// The brightness of the picture, through the post effects when they exist, else by the palette.
void dimPicture(float level) {
    if (hasScreenEffects()) {
        setScreenFadeLevel(level);
        return;
    }
    uint8_t faded[paletteBytes];
    // The palette route counts in 256ths: level 0.3 becomes int(76.8) = 76.
    makeFadedPalette(currentPalette, faded, int(level * 256.0f));
    applyPalette(faded);
}

void applyBlend(const uint8_t* palette, const uint8_t colour[3], float t) {
    uint8_t blended[paletteBytes];
    blendPaletteToward(palette, colour, t, blended);
    applyPalette(blended);
}

// The last room's picture, dimmed to 30 % over a second.
void dimLastRoom() {
    // The limit is one byte above the buffer's size so that an entry too large can be told from
    // one that just fits; the size test then keeps the copy inside the buffer.
    const PakEntry camera = loadPakEntry("CAMERA06", 7, pictureBufferBytes + 1);
    if (camera.bytes && camera.size >= screenBytes && camera.size <= pictureBufferBytes) {
        std::memcpy(cameraPictureBuffer, camera.bytes, size_t(camera.size));
        if (fullScreenPictureHook)
            fullScreenPictureHook("CAMERA06", 7);
        uploadBackgroundRect(cameraPictureBuffer, 0, 0, screenWidth, screenHeight);
        // Falls in a straight line from 1.0: at t = 30 the level is 1 - 0.5 * 0.7 = 0.65.
        runTicks(60, [](int t) { dimPicture(1.0f - float(t) / 60.0f * 0.7f); });
        dimPicture(0.3f);
    } else if (camera.bytes) {
        std::printf("[SEQ] Ending: entry 7 of CAMERA06 holds %s, not a picture\n",
                    countedWords(camera.size, "byte", "bytes").c_str());
    }
    std::free(camera.bytes);
}

} // namespace

// Moves each component the fraction t of the way to the colour: 100 toward 240 at 0.5 gives 170.
// With t from 0 to 1 the result stays between the two values and so fits a byte.
void blendPaletteToward(const uint8_t* palette, const uint8_t colour[3], float t, uint8_t* out) {
    for (int i = 0; i < paletteBytes; ++i) {
        const float c = float(palette[i]);
        out[i] = uint8_t(int((float(colour[i % 3]) - c) * t + c));
    }
}

void playEndingSequence() {
    if (gameId != VELD1)
        return;
    // Fewer than two entries means no flame frame to play, so the archive counts as missing and is
    // not loaded.
    const int entries = getPakNumFiles(endingArchive);
    int size = 0;
    uint8_t* ending = entries < 2 ? nullptr : loadPak(endingArchive, 0, &size);
    if (entries >= 2 && !ending) {
        std::printf("[SEQ] Ending: entry 0 of ENDSEQ could not be read: no ending\n");
        return;
    }
    // The size test covers head, palette and picture together, so the later reads from `ending`
    // need no checks of their own.
    if (!ending || size < endingPictureBytes) {
        std::printf("[SEQ] Ending: ENDSEQ.PAK missing\n");
        std::free(ending);
        return;
    }
    std::printf("[SEQ] Ending: the tree burns (%s)\n", countedWords(entries - 1, "flame frame", "flame frames").c_str());
    freezeGameClock();
    changeMenuScreenDepth(true);
    const bool savedMenuScreenOpen = menuScreenOpen;
    menuScreenOpen = true;
    applyPalette(currentPalette);
    if (!cameraPictureBuffer)
        allocatePictureBuffers();

    dimLastRoom();

    const uint8_t* endingPalette = ending + endingHead;
    if (fullScreenPictureHook)
        fullScreenPictureHook(endingArchive, 0);
    std::memcpy(cameraPictureBuffer, ending + pictureOffset, screenBytes);
    uploadBackgroundRect(cameraPictureBuffer, 0, 0, screenWidth, screenHeight);
    // The palette takes the dimming over from the room's 30 %, back to full over half a second.
    if (hasScreenEffects())
        setScreenFadeLevel(1.0f);
    paletteFadeLevel = 1.0f;
    const uint8_t black[3] = {0, 0, 0};
    // A 0.7 blend toward black leaves 30 % of each component, so the tree appears at the room's
    // last brightness; at t = 15 the blend is 0.35.
    runTicks(30, [&](int t) { applyBlend(endingPalette, black, (1.0f - float(t) / 30.0f) * 0.7f); });
    applyPalette(endingPalette);

    for (int frame = 1; frame < entries && !isQuitRequested(); ++frame) {
        int frameSize = 0;
        uint8_t* flames = loadPak(endingArchive, frame, &frameSize);
        // An unreadable frame ends the burning early, but the flashes and the clean-up still run.
        if (!flames)
            break;
        // The decoder draws over what the buffer holds, so without this copy the flames of earlier
        // frames would stay in the picture.
        std::memcpy(cameraPictureBuffer, ending + pictureOffset, screenBytes);
        const SequenceFrameResult result = decodeSequenceFrame(flames, size_t(frameSize), cameraPictureBuffer);
        std::free(flames);
        if (result != SequenceFrameResult::Complete)
            std::printf("[SEQ] Ending: flame frame %d is damaged (%s); applied as far as it goes\n", frame,
                        describeSequenceFrameResult(result));
        uploadBackgroundRect(cameraPictureBuffer, 0, 0, screenWidth, screenHeight);
        runTicks(flameFrameTicks, [](int) {});
    }

    const uint8_t yellow[3] = {255, 240, 0}, red[3] = {250, 20, 0};
    runTicks(15, [&](int t) { applyBlend(endingPalette, yellow, float(t) / 15.0f); });
    uint8_t yellowPalette[paletteBytes];
    // The full yellow is built once as the start of the red blend; the loop above stops short of
    // it.
    blendPaletteToward(endingPalette, yellow, 1.0f, yellowPalette);
    applyPalette(yellowPalette);
    runTicks(60, [&](int t) { applyBlend(yellowPalette, red, float(t) / 60.0f); });
    applyBlend(yellowPalette, red, 1.0f);
    runTicks(20, [](int) {});

    std::free(ending);
    applyPalette(currentPalette);
    menuScreenOpen = savedMenuScreenOpen;
    changeMenuScreenDepth(false);
    unfreezeGameClock();
    // The sequence has overwritten cameraPictureBuffer with the tree, so the room's own picture
    // has to be brought back.
    needCameraRefresh = 1;
}
