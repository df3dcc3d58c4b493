// Where the folder set-up and game detection meet the platform layer at start-up: the program's
// folder comes from the windowing library, and the window takes the game's name.
#include "data/data.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

void setupFolders(int argc, char** argv) {
    setupFolders(argc, argv, std::filesystem::path(getProgramFolder()));
}

void showGameTitle(const char* title) {
    if (mainWindow)
        SDL_SetWindowTitle(mainWindow, title);
}
