// What the desktop reports of its displays, for the sizes of the program's own windows.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

void getPrimaryDisplayMetrics(int* desktopHeight, float* dpiScale) {
    *desktopHeight = 0;
    *dpiScale = 0.0f;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0)
        *desktopHeight = mode.h;
    float diagonal = 0, horizontal = 0, vertical = 0;
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) == 0 && vertical > 0)
        *dpiScale = vertical / 96.0f;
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
