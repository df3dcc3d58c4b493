// The picture sequences that the scripts of the spin-off, the second and the third game play: a
// key frame with its palette, then whole pictures and run-length frames over the one before, each
// held a few ticks, with the samples the script set for their frames.
#include "frontend/frontend.h"

#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int sequencePaletteBytes = 768;
constexpr int keyFrameBytes = sequencePaletteBytes + screenBytes + 2; // palette, picture, frames to play

bool sequenceKeyDown() { return key != 0 && !isGameInputBlocked(); }

// Keeps the frame on screen for `ticks` ticks, a frame step at a time; false when a key stops the
// sequence, before or after a step.
bool holdFrame(int ticks) {
    int waited = 0;
    do {
        if (sequenceKeyDown())
            return false;
        waitNextFrame();
        waited += int(frameTicks);
        if (sequenceKeyDown())
            return false;
    } while (waited < ticks && !isQuitRequested());
    return true;
}

// Entry `frame` of the sequence into cameraPictureBuffer; the key frame also applies its palette
// and gives the number of frames to play. False, with a line, when the entry cannot be read or the
// key frame is too short. A damaged later frame is applied as far as its data goes, with one line
// per frame (`reported` keeps which were told, so that repeated plays stay quiet).
bool loadSequenceFrame(const char* name, int frame, int& frameLimit, std::vector<bool>& reported) {
    int size = 0;
    uint8_t* entry = loadPak(name, frame, &size);
    if (!entry) {
        std::printf("[SEQ] Sequence %s: frame %d cannot be read; the sequence stops\n", name, frame);
        return false;
    }
    bool loaded = true;
    if (frame == 0) {
        loaded = size >= keyFrameBytes;
        if (loaded) {
            useGamePalette(entry);
            std::memcpy(cameraPictureBuffer, entry + sequencePaletteBytes, screenBytes);
            EntryReader reader(entry, size_t(size));
            frameLimit = reader.u16At(sequencePaletteBytes + screenBytes);
        } else {
            std::printf("[SEQ] Sequence %s: its key frame holds %s, not %d; the sequence stops\n", name,
                        countedWords(size, "byte", "bytes").c_str(), keyFrameBytes);
        }
    } else {
        const SequenceFrameResult result = applySequenceEntry(entry, size_t(size), cameraPictureBuffer);
        if (result != SequenceFrameResult::Complete && !reported[size_t(frame)]) {
            reported[size_t(frame)] = true;
            std::printf("[SEQ] Sequence %s: frame %d is damaged (%s); applied as far as it goes\n", name, frame,
                        describeSequenceFrameResult(result));
        }
    }
    std::free(entry);
    return loaded;
}

void playFrameSamples(int frame) {
    for (int k = 0; k < sequenceSampleCount && k < kSequenceSampleSlots; ++k)
        if (sequenceSampleTable[k].frame == frame)
            playSample(sequenceSampleTable[k].sample);
}

} // namespace

void playSequence(int index, int fadeFlags, int playCount) {
    const char* name = getSequenceName(index);
    if (!name) {
        std::printf("[SEQ] No sequence %d in this game\n", index);
        return;
    }
    changeMenuScreenDepth(true);
    std::printf("[SEQ] Playing sequence: %s (fade %d, times %d)\n", name, fadeFlags, playCount);
    const int entries = getPakNumFiles(name);
    if (fadeFlags & 1)
        fadeOutScreen(16, 0);
    const bool savedMenuScreenOpen = menuScreenOpen;
    menuScreenOpen = true;
    std::memset(screenBuffer, 0, screenBytes);
    if (!cameraPictureBuffer)
        allocatePictureBuffers();

    const int ticksPerFrame = gameId == VELD3 ? 5 : 4;
    int shown = 0, frameLimit = 1, plays = 0;
    std::vector<bool> reported(size_t(entries > 0 ? entries : 0), false);
    bool stopped = false, skipped = false;
    while (!stopped && !isQuitRequested()) {
        int shownThisPlay = 0;
        for (int frame = 0; frame < frameLimit && !stopped && !isQuitRequested(); ++frame) {
            if (frame >= entries) {
                ++shown; // the closing count takes in the try past the archive's last entry
                stopped = true;
                break;
            }
            if (!loadSequenceFrame(name, frame, frameLimit, reported)) {
                stopped = true;
                break;
            }
            ++shown;
            ++shownThisPlay;
            playFrameSamples(frame);
            if (sequenceFrameHook)
                sequenceFrameHook(name, frame, cameraPictureBuffer);
            uploadBackgroundRect(cameraPictureBuffer, 0, 0, screenWidth, screenHeight);
            if (shown == 1 && (fadeFlags & 6)) {
                setScreenFadeLevel(0.0f);
                submitBackgroundLayer();
                fadeInScreen(16, 0);
            } else {
                // A fade out before the sequence left the post effects black: its frames show in full.
                if (shown == 1)
                    setScreenFadeLevel(1.0f);
                submitBackgroundLayer();
            }
            if (!holdFrame(ticksPerFrame))
                stopped = skipped = true;
        }
        // A key frame that asks for no frames makes every further play empty: endless plays end.
        if (shownThisPlay == 0 || (playCount > 0 && ++plays >= playCount))
            break;
    }

    std::printf("[SEQ] Sequence %s: %d of %s shown%s\n", name, shown, countedWords(entries, "frame", "frames").c_str(),
                skipped ? ", skipped with a key" : "");
    menuScreenOpen = savedMenuScreenOpen;
    needCameraRefresh = 2;
    changeMenuScreenDepth(false);
}
