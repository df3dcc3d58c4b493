// Display maths and the window's mode: viewport, render size, integer scaling, aspect, full screen.
#include "platform/displayLayer.h"

#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

DisplaySize backBufferSize;
DisplayRect viewport{0, 0, 1, 1};
DisplaySize gameRenderSize;
std::atomic<bool> windowFullscreen{false};

DisplayOptions displayOptions;

static bool fullscreenChangeToReport = false; // a change of mode whose outcome is not logged yet
static int lastAppliedAspect = -1;
static bool lastAppliedFullscreen = false;
// Full-screen switches made, and made by the last applyWindowAspect: two keys taken in one pass switch
// on and back off before the aspect pass sees the window in full screen.
static unsigned fullscreenSwitches = 0, lastAppliedSwitches = 0;
static KeptWindow keptWindow; // its frame and place as last seen in a window
// The window's shape in a window, to come back to from full screen: the program's own record, taken
// from the window only where it is seen settled in a window. Its place is keptWindow's.
static int heightBeforeFullscreen = 0;
static int widthBeforeFullscreen = 0, aspectBeforeFullscreen = 0;
static bool fullscreenByTheProgram = false; // the window covers the display by the program's own moves

constexpr float fourThree = 4.0f / 3.0f;
constexpr float sixteenNine = 16.0f / 9.0f;

bool findIntegerScale(int scale, int aspect, int windowWidth, int windowHeight, int* width, int* height) {
    if (scale == 0 || aspect == 3 || aspect == 4 || windowHeight < 200)
        return false;
    int kMax = windowHeight / 200;
    if (scale > 0 && scale < kMax)
        kMax = scale;
    for (int pass = scale > 0 ? 1 : 0; pass < 2; ++pass) {
        for (int k = kMax; k >= 1; --k) {
            int t = 5 * k + 3;
            int m = aspect == 0 ? t / 6 : k; // 4:3 wants 320m : 200k with m close to 5k/6
            if (pass == 0 && aspect == 0 && 4 * std::abs(3 - t % 6) > k)
                continue; // too far from 4:3 at this scale
            int w = 320 * std::max(m, 1);
            int h = 200 * k;
            if (scale < 0 && aspect == 2)
                w = windowWidth / 320 * 320;
            if (w >= 320 && w <= windowWidth) {
                *width = w;
                *height = h;
                return true;
            }
        }
    }
    return false;
}

DisplayRect computeViewportFor(const DisplaySettings& s, int W, int H) {
    int w = 0, h = 0;
    if (findIntegerScale(s.integerScale, s.aspect, W, H, &w, &h))
        return {(W - w) / 2, (H - h) / 2, w, h};

    float ratio = 0.0f;
    if (s.fullscreen) {
        if (s.aspect == 0)
            ratio = fourThree;
        else if (s.aspect == 1)
            ratio = 1.6f;
        else if (s.aspect == 3 || s.aspect == 4)
            ratio = sixteenNine;
    }
    if ((s.aspect == 3 || s.aspect == 4) && H > 0) {
        float r = float(W) / float(H);
        float max = s.aspect == 4 ? 1.6f : sixteenNine;
        ratio = r > max ? max : (r < fourThree ? fourThree : r);
    }
    DisplayRect v{0, 0, W, H};
    if (ratio <= 0.0f || W < 1 || H < 1)
        return v;
    if (float(W) / float(H) > ratio) {
        v.width = int(float(H) * ratio + 0.5f);
        v.x = (W - v.width) / 2;
    } else {
        v.height = int(float(W) / ratio + 0.5f);
        v.y = (H - v.height) / 2;
    }
    return v;
}

DisplaySize computeGameRenderSizeFor(const DisplaySettings& s, const DisplayRect& v) {
    bool zoomed = s.aspect == 3 || s.aspect == 4;
    if (s.integerScale != 0 && v.width >= 320 && v.width % 320 == 0 && v.height >= 200 && v.height % 200 == 0) {
        if (s.integerResolution <= 0)
            return {v.width, v.height};
        int kx = v.width / 320, ky = v.height / 200;
        int n = s.integerResolution;
        while (n > 1 && (kx % n != 0 || ky % n != 0))
            --n;
        return {320 * n, 200 * n};
    }
    int R = s.resolution;
    if (R <= 0) {
        if (zoomed)
            return {v.width, v.width * 3 / 4};
        return {v.height * 4 / 3, v.height};
    }
    if (!zoomed)
        return {R, R == 320 ? 200 : R * 3 / 4};
    float r = v.height != 0 ? float(v.width) / float(v.height) : (s.aspect == 4 ? 1.6f : sixteenNine);
    int width = int(float(R) * 9.0f * 0.0625f * r + 0.5f);
    return {width, width * 3 / 4};
}

DisplayRect getInnerFourThreeRect(const DisplayRect& rect) {
    DisplayRect r = rect;
    r.width = int(std::min<long>(std::lround(double(rect.height) * 4.0 / 3.0), rect.width));
    r.x = rect.x + (rect.width - r.width) / 2;
    return r;
}

DisplaySettings currentDisplaySettings() {
    const DisplayOptions& o = displayOptions;
    return {o.aspect, o.integerScale, o.integerResolution, o.resolution, windowFullscreen};
}

void computeViewport(int windowWidth, int windowHeight, DisplayRect* out) {
    *out = computeViewportFor(currentDisplaySettings(), windowWidth, windowHeight);
}

void computeGameRenderSize(const DisplayRect& v, DisplaySize* out) {
    *out = computeGameRenderSizeFor(currentDisplaySettings(), v);
}

bool isRenderSizeAutomatic(const DisplayRect& v) {
    const DisplaySettings settings = currentDisplaySettings();
    DisplaySettings automatic = settings;
    automatic.resolution = 0;
    automatic.integerResolution = 0;
    return computeGameRenderSizeFor(settings, v) == computeGameRenderSizeFor(automatic, v);
}

bool isZoomedAspect() {
    int a = displayOptions.aspect;
    return a == 3 || a == 4;
}

void getViewport(int* x, int* y, int* width, int* height) {
    *x = viewport.x;
    *y = viewport.y;
    *width = viewport.width;
    *height = viewport.height;
}

bool windowToGamePoint(float windowX, float windowY, float* gameX, float* gameY) {
    if (viewport.width < 1 || viewport.height < 1)
        return false;
    DisplayRect r = isZoomedAspect() ? getInnerFourThreeRect(viewport) : viewport;
    *gameX = (windowX - float(r.x)) * 320.0f / float(r.width);
    *gameY = (windowY - float(r.y)) * 200.0f / float(r.height);
    return true;
}

double frameLimitWaitMs(int frameLimit, double elapsedSeconds) {
    if (frameLimit <= 0)
        return 0.0;
    return (1.0 / frameLimit - elapsedSeconds) * 1000.0;
}

DisplayRect fitWindowInBounds(int width, int height, const DisplayRect& usable, const WindowFrame& frame) {
    // The window's own room: the usable bounds less the frame's sides.
    const DisplayRect room{usable.x + frame.left, usable.y + frame.top, usable.width - frame.left - frame.right,
                           usable.height - frame.top - frame.bottom};
    if (room.width < 1 || room.height < 1 || width < 1 || height < 1)
        return {room.x, room.y, std::max(width, 1), std::max(height, 1)};
    const double scale = std::min({1.0, double(room.width) / width, double(room.height) / height});
    // Rounded, not cut: the shape's width for the fitted height is the one the aspect pass asks for
    // afterwards, so the window is not widened by a pixel off its centre.
    const int w = std::clamp(int(width * scale + 0.5), 1, room.width), h = std::clamp(int(height * scale + 0.5), 1, room.height);
    return {room.x + (room.width - w) / 2, room.y + (room.height - h) / 2, w, h};
}

// --- Main thread, between two frames ----------------------------------------------------------

// The window's width over its height in the aspect mode, in a window (stretched is then 4:3); 0 for
// a mode that sets no shape.
static float windowRatioOf(int aspect) {
    return aspect == 0 || aspect == 2 ? fourThree : aspect == 1 ? 1.6f : (aspect == 3 || aspect == 4) ? sixteenNine : 0.0f;
}

int windowWidthForAspect(int width, int height) {
    const float ratio = windowRatioOf(displayOptions.aspect);
    return ratio > 0.0f ? int(float(height) * ratio + 0.5f) : width;
}

void applyWindowAspect() {
    if (!mainWindow)
        return;
    int32_t& aspect = displayOptions.aspect;
    if (!windowFullscreen && aspect == 2) {
        aspect = 0; // in memory only: the file keeps the wish for full screen
        std::printf("[BGFX] Window mode: aspect ratio Stretched becomes 4:3\n");
    }
    const bool switched = fullscreenSwitches != lastAppliedSwitches;
    const bool changed = aspect != lastAppliedAspect || windowFullscreen != lastAppliedFullscreen || switched;
    // Switched back to a window, also on and off since the last pass: the manager carries both out
    // from here on, and its moves meanwhile (the full-screen corner among them) are not the player's.
    const bool firstShape = lastAppliedAspect < 0;
    const bool leftFullscreen = (lastAppliedFullscreen || switched) && !windowFullscreen && !firstShape;
    lastAppliedAspect = aspect;
    lastAppliedFullscreen = windowFullscreen;
    lastAppliedSwitches = fullscreenSwitches;
    const float ratio = windowRatioOf(aspect);
    if (windowFullscreen || ratio <= 0.0f)
        return;
    int w = 0, h = 0, pixelWidth = 0, pixelHeight = 0;
    getMainWindowSizes(&w, &h, &pixelWidth, &pixelHeight); // the window's real height
    // Just out of full screen the window system may still tell the display's height, and the
    // windowing library the display's corner for its place: the window takes back the shape (of the
    // mode, if that changed) and the place it had before, whatever answered the switch first.
    const WindowFrame frame = knownWindowFrame();
    if (leftFullscreen && heightBeforeFullscreen > 0) {
        const int width = aspect == aspectBeforeFullscreen ? widthBeforeFullscreen : windowWidthForAspect(widthBeforeFullscreen, heightBeforeFullscreen);
        placeKeptWindow(mainWindow, width, heightBeforeFullscreen, frame, &keptWindow);
    } else if (firstShape && windowWidthForAspect(w, h) == w) {
        // The shape it was opened at: kept from the place it was given then (noteMainWindowOpened).
        keepWindowOnDisplay(mainWindow, w, h, frame, &keptWindow);
    } else if (changed) {
        // A new shape of the program's: in the middle, as at start, unless the player put it elsewhere.
        notePlayersMove(mainWindow, &keptWindow);
        placeKeptWindow(mainWindow, windowWidthForAspect(w, h), h, frame, &keptWindow);
    } else {
        // A frame told later, or a place its manager gave it.
        keepWindowOnDisplay(mainWindow, windowWidthForAspect(w, h), h, frame, &keptWindow);
    }
}

void noteMainWindowOpened(const WindowFrame& frame) { noteWindowPlaced(mainWindow, frame, &keptWindow); }

bool isWindowFullscreen() { return windowFullscreen.load(); }

// Whether the window is in a window as the last switch left it: the switch out of full screen was
// carried out (the window system tells a size other than the display's) and the window has settled
// since it was placed back. Until then what it tells may belong to a switch still in flight.
static bool isWindowSettledInAWindow() {
    if (lastAppliedFullscreen || !keptWindow.settled)
        return false;
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    getMainWindowSizes(&width, &height, &pixelWidth, &pixelHeight);
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(mainWindow);
    return SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0 || width != bounds.w || height != bounds.h;
}

void toggleFullscreen() {
    if (!mainWindow)
        return;
    const bool wanted = !windowFullscreen.load();
    // Keys pressed faster than the window manager switches: the window may still be full screen, or
    // on its way, and the record taken at the last switch holds.
    if (wanted && (heightBeforeFullscreen == 0 || isWindowSettledInAWindow())) {
        int pixelWidth = 0, pixelHeight = 0;
        getMainWindowSizes(&widthBeforeFullscreen, &heightBeforeFullscreen, &pixelWidth, &pixelHeight);
        aspectBeforeFullscreen = displayOptions.aspect;
        notePlayersMove(mainWindow, &keptWindow);
    }
    const FullscreenWay way = wanted ? askFullscreenWay(mainWindow) : fullscreenByTheProgram ? FullscreenWay::ByTheProgram
                                                                                              : FullscreenWay::ByTheSystem;
    if (way == FullscreenWay::Unavailable) {
        std::printf("[SDL] Full screen on refused: the window manager does not do full screen; the window stays as it was\n");
        return;
    }
    if (way == FullscreenWay::ByTheProgram) {
        // Nobody would answer the request: the window itself covers the display, and takes back its
        // size and place (applyWindowAspect).
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(mainWindow);
        if (wanted && SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
            std::printf("[SDL] Full screen on refused: %s; the window stays as it was\n", SDL_GetError());
            return;
        }
        if (wanted) {
            SDL_SetWindowPosition(mainWindow, bounds.x, bounds.y);
            SDL_SetWindowSize(mainWindow, bounds.w, bounds.h);
            SDL_RaiseWindow(mainWindow);
        }
        fullscreenByTheProgram = wanted;
    } else if (SDL_SetWindowFullscreen(mainWindow, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::printf("[SDL] Full screen %s refused: %s; the window stays as it was\n", wanted ? "on" : "off", SDL_GetError());
        return;
    }
    windowFullscreen.store(wanted);
    ++fullscreenSwitches;
    displayOptions.fullscreen = wanted; // the game thread saves the changed wish
    fullscreenChangeToReport = true;
}

void reportFullscreenChange() {
    if (!fullscreenChangeToReport || !mainWindow)
        return;
    fullscreenChangeToReport = false;
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0; // what became of the request
    getMainWindowSizes(&width, &height, &pixelWidth, &pixelHeight);
    std::printf("[SDL] Full screen %s: the window's drawable is %dx%d\n", windowFullscreen ? "on" : "off", pixelWidth, pixelHeight);
}
