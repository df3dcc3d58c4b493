// Stand-ins until the voice and CD audio are built: nothing plays, so nothing stops.
#include "audio/audio.h"

void stopCdAudioAndVoice() {}
void clearVoiceCache() {}
