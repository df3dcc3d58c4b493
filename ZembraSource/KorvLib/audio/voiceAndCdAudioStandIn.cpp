// Stand-ins until the voice-over narrator and the CD audio are built (replaced by their players
// and the voice cache): nothing plays, so nothing stops.
#include "audio/audio.h"

void stopCdAudioAndVoice() {}
void clearVoiceCache() {}
void stopVoice() {}
