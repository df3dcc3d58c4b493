// Playing a video: frames paced against the game clock, every frame shown at least once, the
// sound started once, the custom-picture hooks told of each frame, and a skip only after the keys
// held at the start were released.
#include "frontend/frontend.h"
#include "frontend/orvaneScreens.h"
#include "frontend/videoPlayback.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs a video as a modal loop: it pulls frames from the source, holds each until its tick and
// presents it through the auxiliary screen buffer and the background layer. The palette and the
// menu flag are saved before the first frame and put back after the last, and the game clock is
// frozen in between. Input is polled once per presented picture, both for skipping and for the
// release waited for at either end.
bool anyInputHeld() { return key != 0 || JoyD != 0 || Click != 0; }

bool skipAsked() { return (key == 27 || key == 28 || Click != 0) && !isGameInputBlocked(); }

void showVideoPicture() {
    uploadBackgroundRect(auxScreenBuffer, 0, 0, screenWidth, screenHeight);
    submitBackgroundLayer();
    waitNextFrame();
}

// Without an own-size picture the first hook gets every frame. With one, it gets only frame 0, or
// all frames while custom backgrounds are on; for the others the own-size hook receives the
// game-size pixels instead of null.
void callFrameHooks(const std::string& name, int frame, const std::vector<uint8_t>& pixels, const OwnSizePicture* picture) {
    const bool gameSizeToo = !picture || frame == 0 || options.customBackgrounds;
    if (gameSizeToo && sequenceFrameHook)
        sequenceFrameHook(name.c_str(), frame, pixels.data());
    if (picture && pictureAtOwnSizeHook)
        pictureAtOwnSizeHook(name.c_str(), frame, picture->rgba.data(), picture->width, picture->height,
                             gameSizeToo ? nullptr : pixels.data());
}

} // namespace

bool runVideoPlayback(int video, const std::string& path, const std::vector<uint8_t>& sound, const VideoFrameSource& source,
                      OwnSizePicture* picture) {
    MenuScreenDepth depth;
    const std::string name = "AN" + std::to_string(video);
    freezeGameClock();
    uint8_t savedPalette[768];
    std::memcpy(savedPalette, currentPalette, sizeof savedPalette);
    const bool savedMenuScreenOpen = menuScreenOpen;
    menuScreenOpen = true;
    std::memset(screenBuffer, 0, screenBytes);
    if (!auxScreenBuffer)
        allocateAuxScreenBuffer();

    std::vector<uint8_t> chosen = findVideoReplacementSound(video);
    if (chosen.empty())
        chosen = findVideoVoice(video);
    // The order of preference is the player's replacement, the language's voice, then the video's
    // own sound.
    const std::vector<uint8_t>& soundToPlay = chosen.empty() ? sound : chosen;
    if (!soundToPlay.empty())
        playSampleBuffer(soundToPlay.data(), int(soundToPlay.size()));

    std::vector<uint8_t> pixels(screenBytes, 0), palette(768, 0);
    bool paletteChanged = false;
    uint32_t showAtTick = 0;
    const uint32_t startTick = uint32_t(gameTimer);
    bool waitRelease = anyInputHeld();
    bool skipped = false;
    for (int frame = 0; !skipped && !isQuitRequested() && source(pixels, palette, paletteChanged, showAtTick); ++frame) {
        // Until the frame is due, the loop keeps showing the previous picture. A frame due at tick
        // 12 and fetched at tick 10 waits two ticks, is copied and shown once, and the next pass
        // leaves for the following frame. Late frames are therefore shown one per pass, not
        // dropped.
        for (bool presented = false; !isQuitRequested();) {
            // Unsigned subtraction gives the right elapsed time even if the timer wraps.
            const bool due = uint32_t(gameTimer) - startTick >= showAtTick;
            if (presented && due)
                break;
            if (due) {
                std::memcpy(auxScreenBuffer, pixels.data(), screenBytes);
                callFrameHooks(name, frame, pixels, picture);
                if (paletteChanged) {
                    // The new palette waits for its own frame, since the previous picture is still
                    // on screen until then. The flag is cleared here because the sources only ever
                    // set it.
                    std::memcpy(currentPalette, palette.data(), 768);
                    applyPalette(currentPalette);
                    paletteChanged = false;
                }
                presented = true;
            }
            showVideoPicture();
            if (waitRelease) {
                waitRelease = anyInputHeld();
            } else if (skipAsked()) {
                stopLastSample();
                skipped = true;
                break;
            }
        }
    }
    // Waits for release, so that the key that skipped the video does not also act on the screen
    // that follows.
    while (anyInputHeld() && !isQuitRequested())
        showVideoPicture();

    std::memcpy(currentPalette, savedPalette, sizeof savedPalette);
    applyPalette(currentPalette);
    menuScreenOpen = savedMenuScreenOpen;
    unfreezeGameClock();
    std::printf("[MAIN] Orvane video %s %s\n", escapeControlCharacters(path).c_str(), skipped ? "skipped" : "ended");
    return skipped;
}
