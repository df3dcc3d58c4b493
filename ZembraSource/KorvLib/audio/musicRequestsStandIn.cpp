// Stand-in for the music requests until the music player is built (replaced by playMusic and its
// neighbours over the AdLib, MIDI and CD music): no music is ever requested.
#include "audio/audio.h"

int16_t currentMusic = -1;

void stopMusic() { currentMusic = -1; }
