// Audio: what the audio subsystem offers the others.
#pragma once

// Main thread, once at start-up: the audio engine with its music and sound buses.
void initAudio();
// Main thread, every pass of its loop: the volumes from the options.
void updateAudioVolumes();
// At quit: voice and CD audio stop; the engine shuts down; the OPL chips go; the voice cache empties.
void stopCdAudioAndVoice();
void shutdownAudio();
void shutdownAdlib();
void clearVoiceCache();
// Game thread, each frame of the fifth game: the next sample of a running sequence.
void updateSequenceSamples();
