// Stand-ins until the audio engine is built: the program runs silent.
#include "audio/audio.h"

void initAudio() {}
void updateAudioVolumes() {}
void stopCdAudioAndVoice() {}
void shutdownAudio() {}
void shutdownAdlib() {}
void clearVoiceCache() {}
void updateSequenceSamples() {}
