#include "platform/frameHandOver.h"

#include "platform/platform.h"
#include "platform/mainThread.h"

#include <SDL.h>

#include <cstdio>

FrameSemaphore* frameReadySemaphore = nullptr;
FrameSemaphore* frameDoneSemaphore = nullptr;
WindowView windowView;

void createFrameSemaphores() {
    // Kept for the whole run: the process ends through exit while threads may still wait on them.
    if (!frameReadySemaphore)
        frameReadySemaphore = new FrameSemaphore(0);
    if (!frameDoneSemaphore)
        frameDoneSemaphore = new FrameSemaphore(0);
}

static bool mouseHiddenFromUi = false;

void hideMouseFromUi(bool hidden) { mouseHiddenFromUi = hidden; }

void copyWindowView() {
    if (!mainWindow)
        return;
    applyMouseCursorRequest();
    WindowView v;
    getMainWindowSizes(&v.width, &v.height, &v.pixelWidth, &v.pixelHeight);
    static int loggedWidth = 0, loggedHeight = 0;
    if (v.pixelWidth != loggedWidth || v.pixelHeight != loggedHeight) { // what the frames are drawn at
        loggedWidth = v.pixelWidth;
        loggedHeight = v.pixelHeight;
        std::printf("[SDL] The window's drawable is %dx%d\n", v.pixelWidth, v.pixelHeight);
    }
    if (v.pixelWidth <= 0 || v.pixelHeight <= 0 || (SDL_GetWindowFlags(mainWindow) & SDL_WINDOW_MINIMIZED))
        v.pixelWidth = v.pixelHeight = 0;
    v.pixelScale = v.width > 0 && v.pixelWidth > 0 ? float(v.pixelWidth) / float(v.width) : 1.0f;
    v.displayScale = getDisplayScale(mainWindow);
    // A button pressed in this pass counts as down for this frame even when already let go.
    v.mouseButtons = SDL_GetMouseState(&v.mouseX, &v.mouseY) | uiMousePressesOfPass();
    if (mouseHiddenFromUi) { // the UI keeps the last place it saw, with no button held
        v.mouseX = windowView.mouseX;
        v.mouseY = windowView.mouseY;
        v.mouseButtons = 0;
    }
    v.focused = (SDL_GetWindowFlags(mainWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
    windowView = v;
}

// --- The game thread's side -------------------------------------------------------------------

uint32_t handOverFrame(FrameTurn turn) {
    if (turn == FrameTurn::Close) {
        frameDoneSemaphore->release();
        return 0;
    }
    frameReadySemaphore->acquire();
    return countFrameTicks(frameClockNs());
}

static uint32_t turnFrame(FrameTurn turn) { return drawFrameHook ? drawFrameHook(turn) : handOverFrame(turn); }

uint32_t beginGameFrame() { return turnFrame(FrameTurn::Open); }

void endGameFrame() { turnFrame(FrameTurn::Close); }

void waitNextFrame() {
    endGameFrame();
    const uint32_t n = beginGameFrame();
    frameTicks = int32_t(n);
    gameClockTotal += int32_t(n);
    gameTimer = gameClockTotal;
    if (betweenFramesHook)
        betweenFramesHook();
}
