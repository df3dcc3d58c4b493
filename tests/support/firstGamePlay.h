// Plays a game's start routine on the game thread as the program does, from the data folder that is
// current, with a player deciding frame by frame on the main side (see PlayerSide). Returns the
// frames started.
#pragma once
#include "data/data.h"
#include "frontend/frontend.h"
#include "game/game.h"
#include "render/render.h"
#include "support/mainSide.h"

#include <functional>

inline int playStartRoutine(std::function<int()> decide, void (*startRoutine)()) {
    detectGame();
    applyLaunchOptions();
    restartFrameHandOver();
    mainSideNow = 0;
    PlayerSide player(std::move(decide));
    beginGameFrame();
    loadGameResources();
    fillPalette(currentPalette, 0, 0, 0);
    loadGamePalette();
    uploadPaletteTexture(currentPalette);
    startRoutine();
    player.finish();
    return player.framesStarted();
}

inline int playFirstGame(std::function<int()> decide) { return playStartRoutine(std::move(decide), runVeld1Game); }
