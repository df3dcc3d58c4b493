// The music opcodes: a music now, queued behind the current one, after a fade-out, or in a loop.
// The fifth game's MUSIC, NEXT_MUSIC and FADE_MUSIC carry words of their own that change nothing.
#include "audio/audio.h"
#include "data/data.h"
#include "platform/platform.h"
#include "world/gameState.h"
#include "world/world.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

namespace {

// NEXT_MUSIC and FADE_MUSIC: the music word, between two others in the fifth game.
int16_t readQueuedMusicWord() {
    if (gameId == ORVANE)
        readLifeWord();
    const int16_t music = readLifeWord();
    if (gameId == ORVANE)
        readLifeWord();
    return music;
}

} // namespace

void lifeMusic(LifeRun&) {
    const int16_t music = readLifeWord();
    if (gameId == ORVANE)
        readLifeWord();
    playMusic(music);
}

void lifeNextMusic(LifeRun&) {
    const int16_t music = readQueuedMusicWord();
    if (currentMusic == -1)
        playMusic(music);
    else
        queuedMusic = music;
}

void lifeFadeMusic(LifeRun&) {
    const int16_t music = readQueuedMusicWord();
    if (currentMusic == -1) {
        playMusic(music);
        return;
    }
    adlibControl(0, 0, 0x8000); // fade the AdLib music to silence; the game loop starts the queued one
    startChrono(&musicFadeChrono);
    currentMusic = -2;
    queuedMusic = music;
}

void lifeMusicAndLoop(LifeRun&) {
    const int16_t music = readLifeWord();
    readLifeWord();
    playMusicRepeated(music);
}

void lifeMusicThen(LifeRun&) {
    const int16_t music = readLifeWord();
    const int16_t next = readLifeWord();
    readLifeWord();
    queuedMusic = next;
    playMusic(music);
}

// START_FADE_IN_MUSIC, its _THEN form (with the queued music last) and its _LOOP form.
void lifeStartFadeInMusic(LifeRun& run) {
    const int16_t music = readLifeWord();
    for (int i = 0; i < 4; ++i)
        readLifeWord();
    if (run.canonical == LM_START_FADE_IN_MUSIC_LOOP) {
        playMusicRepeated(music);
        return;
    }
    if (run.canonical == LM_START_FADE_IN_MUSIC_THEN)
        queuedMusic = readLifeWord();
    playMusic(music);
}

void lifeFadeOutMusicStop(LifeRun&) {
    readLifeWord();
    readLifeWord();
    stopMusic();
}
