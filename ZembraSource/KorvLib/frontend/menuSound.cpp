/*
 * Plays a menu sound only while sound is switched on.
 */
#include "frontend/frontend.h"

#include "audio/audio.h"

void playMenuSound(const char* path) {
    if (soundOn)
        playUiSound(path);
}
