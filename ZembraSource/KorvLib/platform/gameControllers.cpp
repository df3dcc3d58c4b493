// The windowing library's game-controller part, started the same way by the game and the launcher.
#include "platform/platform.h"

#include <SDL.h>

bool startGameControllers() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return true;
    // The button names and the default bindings go by a button's place on the pad (the bottom one
    // is button 0). The library would report a Nintendo-style pad by its printed letters instead,
    // which swaps A with B and X with Y there; its mapping table reads this at start-up.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}
