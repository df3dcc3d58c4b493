// The start-of-game resources, in the games' order; each subsystem loads its own part.
#include "game/game.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "render/render.h"
#include "world/world.h"

void loadGameResources() {
    allocateAuxScreenBuffer();
    musicEnabled = startMusicDriver() ? 1 : 0; // the pause menu's switch shows whether music can play
    openFirstController();
    allocatePictureBuffers();
    resizePoseSnapshots(25);
    loadGameFont();
    loadFrameSpriteBank();
    loadSamplePriorities();
    loadGameConstants();
    loadTextTable(measureTextWidth);
    createSoundCaches();
    createSpecialObjectCache();
}
