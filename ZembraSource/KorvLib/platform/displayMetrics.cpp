// What the desktop reports of its displays, for the sizes of the program's own windows.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// The windows and texts of the programs are laid out for at least this many units (twice the
// games' picture); a scale that leaves fewer on the display makes them larger than the screen.
constexpr float kFewestUnitsWide = 640.0f, kFewestUnitsHigh = 400.0f;
// The most any desktop offers (500 %), for a display whose size is not reported.
constexpr float kLargestScale = 5.0f;

std::atomic<uint64_t> lastScaleOutOfRange{0}; // the scale and its bound, logged once for each pair

uint64_t pairOf(float scale, float largest) {
    uint32_t a = 0, b = 0;
    std::memcpy(&a, &scale, sizeof a);
    std::memcpy(&b, &largest, sizeof b);
    return uint64_t(a) << 32 | b;
}

} // namespace

float displayScaleFrom(int windowWidth, int pixelWidth, float dpi) {
    const float pixels = windowWidth > 0 && pixelWidth > 0 ? float(pixelWidth) / float(windowWidth) : 1.0f;
    // A desktop that scales by the window's pixels says so there; one that does not (X11, Windows)
    // says it by the display's DPI.
    const float scale = pixels > 1.0f ? pixels : std::max(pixels, dpi > 0.0f ? dpi / 96.0f : 0.0f);
    return scale > 0.1f ? scale : 1.0f;
}

float boundDisplayScale(float scale, int displayWidth, int displayHeight) {
    float largest = kLargestScale;
    if (displayWidth > 0 && displayHeight > 0)
        largest = std::min(largest, std::max(1.0f, std::min(float(displayWidth) / kFewestUnitsWide,
                                                            float(displayHeight) / kFewestUnitsHigh)));
    if (scale <= largest)
        return scale;
    // A typing slip in the desktop's settings ("Xft.dpi: 1440" for 144) would draw the texts
    // larger than the screen, their fonts too large to be made at all.
    const uint64_t pair = pairOf(scale, largest);
    if (lastScaleOutOfRange.exchange(pair) != pair)
        logPlatformLine("[SDL] The desktop's scale %.2f is out of range for a %dx%d display: %.2f is used", double(scale),
                        displayWidth, displayHeight, double(largest));
    return largest;
}

float getDisplayScale(SDL_Window* window) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return 1.0f;
    int width = 0, pixelWidth = 0, height = 0, pixelHeight = 0;
    int display = 0;
    if (window) {
        SDL_GetWindowSize(window, &width, &height);
        SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
        display = SDL_GetWindowDisplayIndex(window);
    }
    float diagonal = 0, horizontal = 0, vertical = 0;
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0 || vertical <= 0)
        vertical = readDesktopDpi(window); // the library has none (X11): the desktop's own setting
    SDL_DisplayMode mode{};
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0)
        mode.w = mode.h = 0;
    return boundDisplayScale(displayScaleFrom(width, pixelWidth, vertical), mode.w, mode.h);
}

void getPrimaryDisplayMetrics(int* desktopHeight, float* dpiScale) {
    *desktopHeight = 0;
    *dpiScale = getDisplayScale(nullptr);
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0)
        *desktopHeight = mode.h;
}

void getWindowDesktopSize(int* width, int* height) {
    *width = *height = 0;
    if (!mainWindow)
        return;
    const int display = SDL_GetWindowDisplayIndex(mainWindow);
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        return;
    *width = mode.w;
    *height = mode.h;
}
