// Stand-in for the input layer until it is built: events are drained, and closing the window quits.
#include "frontend/frontend.h"

#include "platform/imguiInput.h"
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
