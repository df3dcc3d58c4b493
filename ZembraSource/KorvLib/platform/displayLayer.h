// The display layer's own state and maths: where the game picture goes in the window and at what
// size the scene is rendered.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/platform.h"

// The settings the maths read: the options, and whether the window is full screen.
struct DisplaySettings {
    int aspect = 0;
    int integerScale = 0;
    int integerResolution = 0;
    int resolution = 0;
    bool fullscreen = false;
};

extern std::atomic<bool> windowFullscreen; // the window's current state (the option is the saved wish)

// The viewport for a window of W x H pixels.
DisplayRect computeViewportFor(const DisplaySettings& settings, int windowWidth, int windowHeight);
// The scene's render size for a viewport.
DisplaySize computeGameRenderSizeFor(const DisplaySettings& settings, const DisplayRect& viewport);
// The settings of this moment (options and windowFullscreen).
DisplaySettings currentDisplaySettings();
// A window of width x height where it fits, with the frame round it, in the display's usable bounds,
// else made smaller in the same shape until it does; the framed window centred in them. The result
// is the window's own rectangle, inside the frame.
DisplayRect fitWindowInBounds(int width, int height, const DisplayRect& usable, const WindowFrame& frame = {});

// The width of a window of width x height in the options' aspect mode, as applyWindowAspect shapes it.
int windowWidthForAspect(int width, int height);
// Main thread, the game window placed at open with the frame known then (before it is shown): where
// applyWindowAspect keeps it from, so that what its manager does to it once shown (a frame it tells
// nobody, learnt only once it framed the window) is checked on the first pass.
void noteMainWindowOpened(const WindowFrame& frame);

// The render thread's side of the rendering library (main thread).
enum class RenderResult { Rendered, Timeout };
// Main thread, before the window is made: the window attributes the rendering library needs.
void prepareWindowForRendering();
// Once, before the game thread starts: makes this thread the render thread; false when the
// rendering context cannot be created.
bool becomeRenderThread();
// Renders the frame the game thread submitted, waiting at most timeoutMs for it.
RenderResult renderSubmittedFrame(int timeoutMs);
