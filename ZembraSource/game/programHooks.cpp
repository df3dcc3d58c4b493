// The game's parts that the platform's mechanisms run: installed once, before the threads start.
#include "game/game.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

bool inOptionsLoop = false;

void runBetweenFrames() {
    if (gameId == ORVANE)
        updateSequenceSamples();
    if (!inOptionsLoop && optionsLoopHook && optionsLoopHook()) {
        inOptionsLoop = true;
        openOptionsWindow();
        inOptionsLoop = false;
    }
}

void stopForQuit() {
    finishSavesBeforeQuit();
    closeController();
    stopCdAudioAndVoice();
    shutdownAudio();
    shutdownAdlib();
    clearVoiceCache();
    stopJobSystem();
}

// The renderer's end of a frame: what the batches hold, then the text layer over the scene.
static void closeGameView() {
    flushPrimitiveBatches();
    drawTextsView();
}

static bool saveOptions() { return saveOptionsFile(); }

void installProgramHooks() {
    mainPassHook = updateAudioVolumes;
    eventPumpHook = pumpMainThreadEvents;
    betweenFramesHook = runBetweenFrames;
    frameOpenedHook = beginGameView;
    frameClosingHook = closeGameView;
    quitHook = stopForQuit;
    gamepadActiveHook = isGamepadActive;
    touchControlsHook = drawTouchControls;
    uiGamepadHook = getOpenController;
    installScreenEffectsHooks();
    Options& o = options;
    displayOptions = {&o.fullscreen,        &o.vsync,   &o.frameLimit, &o.aspect,    &o.resolution, &o.integerScale,
                      &o.integerResolution, o.renderer, &o.bloom,      &o.filmGrain, &o.ssao,       saveOptions};
}
