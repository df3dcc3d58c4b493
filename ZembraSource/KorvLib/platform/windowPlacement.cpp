// Where a window goes on its display: with the window manager's frame round it, inside the display's
// usable area. The game window at start, after full screen and at each change of its shape or frame,
// and the launcher's window, are all placed here.
#include "platform/displayLayer.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>

namespace {

// A shown window (`shown`) whose frame stays on the display where it is, at its new size, is not
// moved (the player may have put it there). Before a window is shown its place is where its frame's
// corner will go: it is always put in the middle.
bool placeWindow(SDL_Window* window, int width, int height, const WindowFrame& frame, bool shown) {
    if (!window)
        return false;
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) {
        SDL_SetWindowSize(window, width, height);
        return false;
    }
    const DisplayRect area{usable.x, usable.y, usable.w, usable.h};
    DisplayRect place = fitWindowInBounds(width, height, area, frame);
    int x = 0, y = 0, shownWidth = 0, shownHeight = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (shown && x - frame.left >= area.x && y - frame.top >= area.y && x + place.width + frame.right <= area.x + area.width &&
        y + place.height + frame.bottom <= area.y + area.height) {
        place.x = x;
        place.y = y;
    }
    SDL_GetWindowSize(window, &shownWidth, &shownHeight);
    if (shownWidth != place.width || shownHeight != place.height)
        SDL_SetWindowSize(window, place.width, place.height);
    if (!shown || x != place.x || y != place.y) {
        // The manager puts the frame's corner where the window is asked to be; the windowing
        // library moves the window by the frame it has seen itself (none before the manager's
        // first answer).
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
            top = left = 0;
        SDL_SetWindowPosition(window, place.x - frame.left + left, place.y - frame.top + top);
    }
    if (place.width != width || place.height != height) {
        char frameText[128] = "";
        if (!(frame == WindowFrame{}))
            std::snprintf(frameText, sizeof frameText, " with its frame (%d, %d, %d and %d pixels left, right, top and bottom)",
                          frame.left, frame.right, frame.top, frame.bottom);
        logPlatformLine("[SDL] The window is asked for %dx%d to fit the display's usable %dx%d%s", place.width, place.height,
                        usable.w, usable.h, frameText);
    }
    return true;
}

} // namespace

bool placeWindowOnDisplay(SDL_Window* window, int width, int height, const WindowFrame& frame) {
    return placeWindow(window, width, height, frame, true);
}

WindowFrame placeNewWindowOnDisplay(SDL_Window* window, int width, int height) {
    WindowFrame frame;
    askWindowFrame(window, &frame); // a frame of nothing where none is known
    placeWindow(window, width, height, frame, false);
    return frame;
}
