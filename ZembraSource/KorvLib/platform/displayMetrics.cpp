// What the desktop reports of its displays, for the sizes of the program's own windows.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>

float displayScaleFrom(int windowWidth, int pixelWidth, float dpi) {
    const float pixels = windowWidth > 0 && pixelWidth > 0 ? float(pixelWidth) / float(windowWidth) : 1.0f;
    // A desktop that scales by the window's pixels says so there; one that does not (X11, Windows)
    // says it by the display's DPI.
    const float scale = pixels > 1.0f ? pixels : std::max(pixels, dpi > 0.0f ? dpi / 96.0f : 0.0f);
    return scale > 0.1f ? scale : 1.0f;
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
    return displayScaleFrom(width, pixelWidth, vertical);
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
