// Fading the picture in from black and out to black: by palette levels, or through the post
// effects' brightness when they exist. The game clock is frozen while a fade runs.
#include "frontend/frontend.h"

#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>

bool menuScreenOpen = false;

namespace {

constexpr int fullLevel = 256;

// One step of a palette fade: the frame step, then the palette at that level and the background.
void drawPaletteLevel(int level) {
    uint8_t faded[768];
    waitNextFrame();
    makeFadedPalette(currentPalette, faded, level);
    applyPalette(faded);
    submitBackgroundLayer();
}

} // namespace

void fadeInScreen(int speed, int) {
    speed = std::max(speed, 1); // a speed of 0 would never end
    freezeGameClock();
    if (hasScreenEffects()) {
        fadeOverScene(true, speed);
    } else {
        for (int level = 0; level < fullLevel && !isQuitRequested(); level += speed * frameTicks)
            drawPaletteLevel(level);
        uint8_t full[768];
        makeFadedPalette(currentPalette, full, fullLevel);
        applyPalette(full);
    }
    unfreezeGameClock();
}

void fadeOutScreen(int speed, int) {
    speed = std::max(speed, 1);
    freezeGameClock();
    if (hasScreenEffects() && getScreenFadeLevel() <= 0.0f) {
        std::printf("[FADE] out: already black\n");
    } else if (hasScreenEffects()) {
        fadeOverScene(false, speed);
    } else {
        int lastDrawn = 0;
        for (int level = fullLevel; level >= 0 && !isQuitRequested(); level -= speed * frameTicks)
            drawPaletteLevel(lastDrawn = level);
        // A slow frame can step from well above black to below 0: the fade still ends black.
        if (lastDrawn > 0 && !isQuitRequested())
            drawPaletteLevel(0);
    }
    unfreezeGameClock();
}

void fadeOverScene(bool in, int speed) {
    speed = std::max(speed, 1);
    // The game is being played and its frames are captured: fade its last frame.
    const bool overScene = gameSceneActive() && !menuScreenOpen && isSnapshotRequested();
    const bool savedMenuScreenOpen = menuScreenOpen;
    menuScreenOpen = true;
    applyPalette(currentPalette);
    paletteFadeLevel = 1.0f;
    if (in) {
        setScreenFadeLevel(0.0f);
        if (overScene) {
            waitNextFrame(); // the snapshot takes the scene of this frame
            cancelSnapshot();
        }
    } else if (overScene) {
        cancelSnapshot();
    }
    int level = in ? 0 : fullLevel;
    int frames = 0, ticks = 0;
    while ((in ? level < fullLevel : level >= 0) && !isQuitRequested()) {
        ++frames;
        setScreenFadeLevel(float(level) / float(fullLevel));
        if (overScene)
            drawSnapshotBackground();
        else
            submitBackgroundLayer();
        waitNextFrame();
        ticks += frameTicks;
        level += in ? speed * frameTicks : -speed * frameTicks;
    }
    setScreenFadeLevel(in ? 1.0f : 0.0f);
    std::printf("[FADE] %s: %s, %s%s\n", in ? "in" : "out", countedWords(frames, "frame", "frames").c_str(),
                countedWords(ticks, "tick", "ticks").c_str(), overScene ? ", over the 3D scene" : "");
    if (overScene)
        requestSnapshot();
    menuScreenOpen = savedMenuScreenOpen;
}
