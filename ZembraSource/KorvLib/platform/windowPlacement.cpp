// Where a window goes on its display: with the window manager's frame round it, inside the display's
// usable area. The game window at start, after full screen and at each change of its shape or frame,
// and the launcher's window, are all placed here.
#include "platform/displayLayer.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace {

// Placements in a row while the window settles, against a manager that keeps moving it elsewhere.
constexpr int mostFittings = 3;

// Whether a move by dx, dy is within the window's frame: the answer of a manager that puts the
// frame's border, not its corner, where the window is asked to be (twm), or that frames it where it
// was, or that puts it a few pixels away (icewm at 192 dpi). A player's drag goes further.
bool offByItsFrame(int dx, int dy, const WindowFrame& frame) {
    return std::abs(dx) <= frame.left + frame.right && std::abs(dy) <= frame.top + frame.bottom;
}

// Whether a window at x, y of width x height lies, with its frame, on the area.
bool framedWindowFits(int x, int y, int width, int height, const WindowFrame& frame, const DisplayRect& area) {
    return x - frame.left >= area.x && y - frame.top >= area.y && x + width + frame.right <= area.x + area.width &&
           y + height + frame.bottom <= area.y + area.height;
}

// Whether a window at x, y lies on the area with its frame, but for the frame's border beyond an edge:
// where a manager lets the player put it (icewm snaps a window dragged to the screen's foot with its
// bottom border below it). The top is the title bar's: the border is the least of the other sides.
bool wholeButForItsBorder(int x, int y, int width, int height, const WindowFrame& frame, const DisplayRect& area) {
    const int border = std::min({frame.left, frame.right, frame.bottom});
    return framedWindowFits(x, y, width, height, frame,
                            {area.x - border, area.y - border, area.width + 2 * border, area.height + 2 * border});
}

// Before it first settled, when its manager has only framed it and answered its placement: a move
// further than its frame from where the program put it, at the size the program gave it, where it is
// whole, is the player's drag. Not later: a manager that frames it anew (restarted, replaced) moves it
// by a frame it may not have told yet. Nor while it is hidden: a manager taking it hides it in a frame
// made anywhere (openbox: at the screen's corner) until it has placed that frame.
bool draggedBeforeSettling(SDL_Window* window, int x, int y, int width, int height, const WindowFrame& frame,
                           const DisplayRect& area, const KeptWindow& kept) {
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(window, &shownWidth, &shownHeight);
    return !kept.settledOnce && shownWidth == width && shownHeight == height && !offByItsFrame(x - kept.x, y - kept.y, frame) &&
           framedWindowFits(x, y, width, height, frame, area) && isWindowShown(window);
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

// Gives the window the place's size and, with `move`, puts it there. A size other than the one asked
// for is logged.
void setWindowPlace(SDL_Window* window, const DisplayRect& place, int width, int height, const WindowFrame& frame,
                    const DisplayRect& area, bool move, int shiftX = 0, int shiftY = 0) {
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(window, &shownWidth, &shownHeight);
    if (shownWidth != place.width || shownHeight != place.height)
        SDL_SetWindowSize(window, place.width, place.height);
    if (move) {
        // The manager puts the frame's corner where the window is asked to be; the windowing
        // library moves the window by the frame it has seen itself (none before the manager's
        // first answer).
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
            top = left = 0;
        SDL_SetWindowPosition(window, place.x - frame.left + left - shiftX, place.y - frame.top + top - shiftY);
    }
    if (place.width != width || place.height != height) {
        char frameText[128] = "";
        if (!(frame == WindowFrame{}))
            std::snprintf(frameText, sizeof frameText, " with its frame (%d, %d, %d and %d pixels left, right, top and bottom)",
                          frame.left, frame.right, frame.top, frame.bottom);
        logPlatformLine("[SDL] The window is asked for %dx%d to fit the display's usable %dx%d%s", place.width, place.height,
                        area.width, area.height, frameText);
    }
}

// The window's place from now on is the program's (or the player's it keeps): settling anew. `asked`:
// the program asked the window system for that place, and its manager's next move answers it.
void startSettling(SDL_Window* window, const WindowFrame& frame, bool asked, KeptWindow* kept) {
    kept->frame = frame;
    kept->answerAwaited = asked;
    readDisplayBounds(window, &kept->display, &kept->displayBounds);
    kept->seen = readWindowChanges();
    int x = 0, y = 0;
    takePlaceBeforeReframing(&x, &y); // the framings until now are answered by this placement
    kept->stillPasses = 0;
    kept->stillSince = SDL_GetTicks64();
    kept->settled = false;
}

void notePlayersPlace(int x, int y, KeptWindow* kept) {
    kept->playersPlace = true;
    kept->wishX = x;
    kept->wishY = y;
}

const char* placeKind(const KeptWindow& kept, const DisplayRect& place) {
    if (!kept.playersPlace)
        return "in the middle of the usable area";
    return place.x == kept.wishX && place.y == kept.wishY ? "the player's place" : "moved in from the player's place";
}

} // namespace

DisplayRect chooseWindowPlace(int width, int height, const WindowFrame& frame, const DisplayRect& area, const int* wish) {
    DisplayRect place = fitWindowInBounds(width, height, area, frame);
    if (!wish)
        return place;
    if (place.width == width && place.height == height && wholeButForItsBorder(wish[0], wish[1], width, height, frame, area)) {
        place.x = wish[0];
        place.y = wish[1];
        return place;
    }
    // The least move that makes the framed window whole: each side on its own.
    const int left = area.x + frame.left, right = area.x + area.width - frame.right - place.width;
    const int top = area.y + frame.top, bottom = area.y + area.height - frame.bottom - place.height;
    if (left <= right)
        place.x = std::clamp(wish[0], left, right);
    if (top <= bottom)
        place.y = std::clamp(wish[1], top, bottom);
    return place;
}

void notePlayersMove(SDL_Window* window, KeptWindow* kept) {
    if (!window || !kept->settled)
        return;
    int x = 0, y = 0;
    readWindowPlace(window, false, &x, &y);
    if (x == kept->x && y == kept->y)
        return;
    notePlayersPlace(x, y, kept);
    kept->x = x;
    kept->y = y;
}

bool keepWindowOnDisplay(SDL_Window* window, int width, int height, const WindowFrame& frame, KeptWindow* kept) {
    if (!window)
        return false;
    int display = 0;
    DisplayRect bounds;
    readDisplayBounds(window, &display, &bounds);
    const WindowChanges told = readWindowChanges();
    // A display whose size or place changed; not one the window was moved to.
    const bool displayChanged = display == kept->display && !(bounds == kept->displayBounds);
    const bool framed = told.framings != kept->seen.framings || !(frame == kept->frame), areaChanged = told.areas != kept->seen.areas;
    const bool moved = told.moves != kept->seen.moves;
    kept->seen = told;
    kept->display = display;
    kept->displayBounds = bounds;
    kept->frame = frame;
    int x = 0, y = 0;
    DisplayRect area;
    if (!framed && !areaChanged && !displayChanged) {
        if (kept->settled)
            return false; // a move from now on is the player's
        const uint64_t now = SDL_GetTicks64();
        if (!moved) {
            if (++kept->stillPasses < windowSettlingPasses || now - kept->stillSince < windowSettlingMs)
                return false;
            kept->settled = kept->settledOnce = true;
            readWindowPlace(window, false, &kept->x, &kept->y);
            logPlatformLine("[SDL] The window has settled at %d,%d: a move from now on is the player's", kept->x, kept->y);
            return false;
        }
        // Its manager's answer to a placement or a framing. Where, with its frame, it is whole it
        // stays; a manager that puts it back where it was fitted from is not fought.
        kept->stillPasses = 0;
        kept->stillSince = now;
        const bool answer = kept->answerAwaited;
        kept->answerAwaited = false;
        readWindowPlace(window, false, &x, &y);
        const int dx = x - kept->x, dy = y - kept->y;
        const bool byItsBorder = offByItsFrame(dx, dy, frame), known = readUsableArea(window, &area);
        if (known && draggedBeforeSettling(window, x, y, width, height, frame, area, *kept))
            notePlayersPlace(x, y, kept);
        // Whole, or at the player's place where that is kept.
        const bool whole = known && (framedWindowFits(x, y, width, height, frame, area) ||
                                     (kept->playersPlace && x == kept->wishX && y == kept->wishY &&
                                      wholeButForItsBorder(x, y, width, height, frame, area)));
        // Whole, but off from where it was asked by less than its frame, in the manager's answer to a
        // place the program asked (at start, after it framed the window anew, after full screen): a
        // manager that puts the frame's border where the window is asked to be (twm) has it asked
        // again. A move that answers nothing (a manager framing it) is left.
        const bool offByBorder = whole && byItsBorder && (dx != 0 || dy != 0) && answer && kept->fittings == 0;
        if (!offByBorder && ((x == kept->fittedFromX && y == kept->fittedFromY) || kept->fittings >= mostFittings || !known || whole))
            return false;
        const int wish[2] = {kept->wishX, kept->wishY};
        const DisplayRect place = offByBorder ? DisplayRect{kept->x, kept->y, width, height}
                                              : chooseWindowPlace(width, height, frame, area, kept->playersPlace ? wish : nullptr);
        logPlatformLine("[SDL] The window was moved by its manager to %d,%d, %s: it goes to %d,%d, %s", x, y,
                        offByBorder ? "off from where it was asked" : "where it is not whole", place.x, place.y,
                        placeKind(*kept, place));
        kept->fittedFromX = x;
        kept->fittedFromY = y;
        ++kept->fittings;
        // Off from where it was asked by less than its frame: a manager that puts the frame's border,
        // not its corner, where the window is asked to be (twm), does it again; asked that much
        // further, it comes where it goes.
        setWindowPlace(window, place, width, height, frame, area, true, byItsBorder ? dx : 0, byItsBorder ? dy : 0);
        kept->x = place.x;
        kept->y = place.y;
        return true;
    }
    // Framed anew, a new usable area or display: the window as the window system has it now. A move
    // the player made since it settled is the player's place; a framing's own move is not.
    // The player's move is told by the window system's events (no round trip): the place read now
    // may be one a manager has the window at while it frames it.
    int xBefore = 0, yBefore = 0;
    readWindowPlace(window, false, &x, &y);
    const bool reframed = takePlaceBeforeReframing(&xBefore, &yBefore);
    if (!reframed) {
        xBefore = x;
        yBefore = y;
    }
    if (kept->settled && (xBefore != kept->x || yBefore != kept->y))
        notePlayersPlace(xBefore, yBefore, kept);
    readWindowPlace(window, true, &x, &y);
    kept->fittings = 0;
    kept->fittedFromX = kept->fittedFromY = -1 << 30;
    if (!readUsableArea(window, &area))
        return false;
    if (draggedBeforeSettling(window, x, y, width, height, frame, area, *kept))
        notePlayersPlace(x, y, kept);
    const int wish[2] = {kept->wishX, kept->wishY};
    const DisplayRect place = chooseWindowPlace(width, height, frame, area, kept->playersPlace ? wish : nullptr);
    if (place.x == x && place.y == y && place.width == width && place.height == height) {
        // Where it goes already; a manager that framed it may not be done with it.
        startSettling(window, frame, false, kept);
        kept->x = x;
        kept->y = y;
        return false;
    }
    const char* why = framed ? "its manager framed it anew" : areaChanged ? "the display's usable area changed" : "its display changed";
    logPlatformLine("[SDL] The window was at %d,%d when %s: it goes to %d,%d, %s", x, y, why, place.x, place.y,
                    placeKind(*kept, place));
    setWindowPlace(window, place, width, height, frame, area, true);
    startSettling(window, frame, true, kept);
    kept->x = place.x;
    kept->y = place.y;
    return true;
}

void noteWindowPlaced(SDL_Window* window, const WindowFrame& frame, KeptWindow* kept) {
    startSettling(window, frame, true, kept);
    readWindowPlace(window, true, &kept->x, &kept->y);
    kept->fittings = 0;
    kept->fittedFromX = kept->fittedFromY = -1 << 30;
}

void placeKeptWindow(SDL_Window* window, int width, int height, const WindowFrame& frame, KeptWindow* kept) {
    if (!window)
        return;
    DisplayRect area;
    if (readUsableArea(window, &area)) {
        const int wish[2] = {kept->wishX, kept->wishY};
        const DisplayRect place = chooseWindowPlace(width, height, frame, area, kept->playersPlace ? wish : nullptr);
        setWindowPlace(window, place, width, height, frame, area, true);
    } else {
        SDL_SetWindowSize(window, width, height);
    }
    noteWindowPlaced(window, frame, kept);
}

WindowFrame placeNewWindowOnDisplay(SDL_Window* window, int width, int height) {
    WindowFrame frame;
    if (!window)
        return frame;
    askWindowFrame(window, &frame); // a frame of nothing where none is known
    // Before a window is shown its place is where its frame's corner will go.
    DisplayRect area;
    if (readUsableArea(window, &area))
        setWindowPlace(window, fitWindowInBounds(width, height, area, frame), width, height, frame, area, true);
    else
        SDL_SetWindowSize(window, width, height);
    return frame;
}
