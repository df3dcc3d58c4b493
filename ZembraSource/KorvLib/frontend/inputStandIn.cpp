// Stand-in for the input layer until it is built (replaced by the input code with its bindings,
// controllers and touch controls): events are drained, closing the window quits, and no controller
// is opened.
#include "frontend/frontend.h"

#include "platform/platform.h"

#include <SDL.h>

void pumpMainThreadEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            quitGame();
        passEventToImGui(&event);
    }
}

void openFirstController() {}
void closeController() {}
bool isGamepadActive() { return false; }
void drawTouchControls() {}
float getLookAxis() { return 0.0f; }
