// Picture sequences, the fifth game's videos and the first game's ending, with the game clock
// frozen while they play.
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "world/floor.h"
#include "world/world.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"

void lifePlaySequence(LifeRun&) {
    const uint16_t sequence = uint16_t(readLifeWord());
    const bool fadeAndTimes = gameId != PIMB;
    const uint16_t fadeFlags = fadeAndTimes ? uint16_t(readLifeWord()) : 0;
    const uint16_t times = fadeAndTimes ? uint16_t(readLifeWord()) : 1;
    if (lifeRunFault)
        return;
    freezeGameClock();
    if (gameId == ORVANE) {
        stopSequenceSamples();
        pauseGameSounds();
        playOrvaneVideo(sequence);
        resumeGameSounds();
        needCameraRefresh = 2;
    } else {
        playSequence(sequence, fadeFlags, times);
    }
    unfreezeGameClock();
}

void lifeEndSequence(LifeRun&) { playEndingSequence(); }
