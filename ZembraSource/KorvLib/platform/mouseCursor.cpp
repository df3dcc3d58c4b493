// The game thread's view of the mouse: the position copied at the frame hand-over, and cursor
// requests that the main thread, which owns the window, carries out.
#include "platform/frameHandOver.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>

namespace {

std::atomic<bool> cursorShown{true};
std::atomic<bool> cursorRequestPending{false};

} // namespace

void getMousePosition(int* x, int* y) {
    *x = windowView.mouseX;
    *y = windowView.mouseY;
}

void showMouseCursor(bool shown) {
    cursorShown.store(shown);
    cursorRequestPending.store(true);
}

bool isMouseCursorShown() { return cursorShown.load(); }

void applyMouseCursorRequest() {
    if (cursorRequestPending.exchange(false))
        SDL_ShowCursor(cursorShown.load() ? SDL_ENABLE : SDL_DISABLE);
}
