// The game thread's start order: launch options (over the options file, which the main thread
// read), the renderer (and with it the hooks of the optional features), the first frame, the
// start-of-game resources and palette, then the detected game's start routine.
#include "game/game.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"

#include <cstdlib>
#include <ctime>

void (*gameStartRoutines[5])() = {runVeld1Game, runPimbGame, runVeld2Game, runVeld3Game, runOrvaneGame};

int gameMain(int argc, char** argv) {
    std::srand(unsigned(std::time(nullptr)));
    parseLaunchOptions(argc, argv);
    applyLaunchOptions();
    initGraphics(argc, argv);
    beginGameFrame(); // the first frame's tick count means nothing
    loadGameResources();
    fillPalette(currentPalette, 0, 0, 0);
    loadGamePalette();
    uploadPaletteTexture(currentPalette);
    if (gameId >= VELD1 && gameId < kGameCount && gameStartRoutines[gameId])
        gameStartRoutines[gameId]();
    return 0;
}
