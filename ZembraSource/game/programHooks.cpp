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

void runMainPass(bool firstPass) {
    updateAudioVolumes();
    if (!firstPass) // each pass but the first
        pumpMainThreadEvents();
}

void installProgramHooks() {
    mainPassHook = runMainPass;
    betweenFramesHook = runBetweenFrames;
    drawFrameHook = drawFrame;
    quitHook = stopForQuit;
}
