// Stand-in for the audio engine's rate until the engine itself is in this module: 44100, the rate
// the engine reports while it is not running. Weak, so that the engine's own definition wins.
#include "audio/audio.h"

__attribute__((weak)) unsigned getAudioSampleRate() {
    return 44100;
}
