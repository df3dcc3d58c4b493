// Where a window goes on its display: with the window manager's frame round it, inside the display's
// usable area. The game window at start, after full screen and at each change of its shape or frame,
// and the launcher's window, are all placed here.
#include "platform/displayLayer.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <cstdio>

namespace {

// Whether a window at x, y of width x height lies, with its frame, on the area.
bool framedWindowFits(int x, int y, int width, int height, const WindowFrame& frame, const DisplayRect& area) {
    return x - frame.left >= area.x && y - frame.top >= area.y && x + width + frame.right <= area.x + area.width &&
           y + height + frame.bottom <= area.y + area.height;
}

bool readUsableArea(SDL_Window* window, DisplayRect* area) {
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0)
        return false;
    *area = {usable.x, usable.y, usable.w, usable.h};
    return true;
}

// The window's display and its bounds as the windowing library last heard them (no round trip).
void readDisplayBounds(SDL_Window* window, int* display, DisplayRect* bounds) {
    *display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect read;
    *bounds = SDL_GetDisplayBounds(*display < 0 ? 0 : *display, &read) == 0 ? DisplayRect{read.x, read.y, read.w, read.h}
                                                                           : DisplayRect{};
}

// A window whose frame stays on the display at `wish` (where it is, or a place it had), at its new
// size, goes there (the player may have put it there); without a wish, or where it would not be
// whole, it is put in the middle. Before a window is shown its place is where its frame's corner
// will go.
bool placeWindow(SDL_Window* window, int width, int height, const WindowFrame& frame, const int* wish) {
    if (!window)
        return false;
    DisplayRect area;
    if (!readUsableArea(window, &area)) {
        SDL_SetWindowSize(window, width, height);
        return false;
    }
    DisplayRect place = fitWindowInBounds(width, height, area, frame);
    int x = 0, y = 0, shownWidth = 0, shownHeight = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (wish && framedWindowFits(wish[0], wish[1], place.width, place.height, frame, area)) {
        place.x = wish[0];
        place.y = wish[1];
    }
    SDL_GetWindowSize(window, &shownWidth, &shownHeight);
    if (shownWidth != place.width || shownHeight != place.height)
        SDL_SetWindowSize(window, place.width, place.height);
    if (!wish || x != place.x || y != place.y) {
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
                        area.width, area.height, frameText);
    }
    return true;
}

} // namespace

bool placeWindowOnDisplay(SDL_Window* window, int width, int height, const WindowFrame& frame) {
    int wish[2] = {0, 0};
    if (window)
        SDL_GetWindowPosition(window, &wish[0], &wish[1]);
    return placeWindow(window, width, height, frame, wish);
}

bool placeWindowAt(SDL_Window* window, int x, int y, int width, int height, const WindowFrame& frame) {
    const int wish[2] = {x, y};
    return placeWindow(window, width, height, frame, wish);
}

bool keepWindowOnDisplay(SDL_Window* window, int width, int height, const WindowFrame& frame, KeptWindow* kept) {
    if (!window)
        return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    int display = 0;
    DisplayRect bounds;
    readDisplayBounds(window, &display, &bounds);
    // A display whose size or place changed; not one the window was moved to.
    const bool frameTold = !(frame == kept->frame), moved = x != kept->x || y != kept->y,
               displayChanged = display == kept->display && !(bounds == kept->displayBounds);
    kept->frame = frame;
    kept->display = display;
    kept->displayBounds = bounds;
    kept->x = x;
    kept->y = y;
    if (!frameTold) {
        if (!kept->settled) {
            const uint64_t now = SDL_GetTicks64();
            kept->stillPasses = moved ? 0 : kept->stillPasses + 1;
            if (moved)
                kept->stillSince = now;
            if (kept->stillPasses >= windowSettlingPasses && now - kept->stillSince >= windowSettlingMs) {
                kept->settled = true;
                logPlatformLine("[SDL] The window has settled at %d,%d: a move from now on is the player's", x, y);
            }
        }
        // A move while it settles is its manager's; after that the player's, kept where it is put.
        // The first pass after a placement looks too: the manager may have moved the window before
        // its place was read back (a slow start), and that move would not show as one.
        const bool toCheck = displayChanged || (!kept->settled && (moved || !kept->checkedSincePlaced));
        kept->checkedSincePlaced = true;
        DisplayRect area;
        // Put where, with its frame, it is whole: it stays. A manager that puts it back where it was
        // fitted from is not fought pass after pass.
        if (!toCheck || !readUsableArea(window, &area) || framedWindowFits(x, y, width, height, frame, area) ||
            (x == kept->fittedFromX && y == kept->fittedFromY))
            return false;
    }
    // Framed anew, not whole after its manager's move, or on a display where it is not whole: in the
    // middle, as at start.
    kept->fittedFromX = x;
    kept->fittedFromY = y;
    placeWindow(window, width, height, frame, nullptr);
    noteWindowPlaced(window, frame, kept);
    return true;
}

void noteWindowPlaced(SDL_Window* window, const WindowFrame& frame, KeptWindow* kept) {
    kept->frame = frame;
    readDisplayBounds(window, &kept->display, &kept->displayBounds);
    SDL_GetWindowPosition(window, &kept->x, &kept->y);
    kept->stillPasses = 0;
    kept->stillSince = SDL_GetTicks64();
    kept->settled = false;
    kept->checkedSincePlaced = false;
}

WindowFrame placeNewWindowOnDisplay(SDL_Window* window, int width, int height) {
    WindowFrame frame;
    askWindowFrame(window, &frame); // a frame of nothing where none is known
    placeWindow(window, width, height, frame, nullptr);
    return frame;
}
