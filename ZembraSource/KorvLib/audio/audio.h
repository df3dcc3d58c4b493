// Audio: what the audio subsystem offers the others.
#pragma once
#include "mixer/mixer.h"

#include <cstdint>
#include <vector>

// ---- Engine and buses ----
// Main thread, once at start-up after SDL's video part: starts the engine, the music and the sound bus.
void initAudio();
// Main thread, each pass of the main loop: global volume and the bus volumes from the options.
void updateAudioVolumes();
// At quit: stops the voice, AdLib and MIDI output and both buses, and closes the engine.
void shutdownAudio();
// The engine's rate (44100 without an engine); the AdLib and MIDI sources render at it.
unsigned getAudioSampleRate();
// Plays a music source on the music bus; the voice handle, 0 when nothing plays.
mixer::Handle playOnMusicBus(mixer::AudioSource& source);
// Plays a sound on the sound bus at the source's own volume; logs when the voice limit is reached.
mixer::Handle playOnSoundBus(mixer::AudioSource& source);

// ---- Game samples (game thread) ----
// Sample queued to start when nothing plays: low 14 bits the sample, bit 0x4000 looping; -1 none.
extern int32_t queuedSample;
// Plays one-shot sample data (VOC, the first four games' raw layout, or a sound file).
void playSampleBuffer(const uint8_t* data, int size);
// The scripts' one-shot sample; not restarted while the last one started still plays.
void playSample(int sample);
// Stops the last sample when it is this one and plays it again.
void replaySample(int sample);
// Stops the looping samples, plays `first` and queues `second` (bit 0x4000: looping).
void playSampleThen(int first, int second);
// End of each game-loop pass: starts the queued sample once no sample plays.
void startQueuedSample();
// REP_SAMPLE: marks the loop as asked for in this pass and plays it looping.
void repeatSample(int sample);
// End of each game-loop pass: stops a loop that the scripts stopped asking for.
void checkRepeatSample();
// Plays a sample looping, replacing the looping one.
void playLoopingSample(int sample);
// Plays looping sample data at a volume, replacing every looping sample.
void playLoopingSampleData(const uint8_t* data, int size, float volume);
// The fifth game's eight channels: play (negative sample: stop), stop, volume 0..0x7FFF, query.
void playChannelSample(int sample, int channel, bool looping, int volume);
void stopChannelSample(int channel);
void setChannelVolume(int channel, int volume);
// The looping sample of a channel that still plays, else -1 (written into saves).
int getChannelSample(int channel);
// Whether a sample of the channel / a looping sample / any sample still plays.
bool isChannelPlaying(int channel);
bool isLoopingSamplePlaying();
bool isSamplePlaying();
// Stops the last one-shot sample / every looping sample / every sample.
void stopLastSample();
void stopLoopingSamples();
void stopAllSamples();
// Drops the samples whose voice has ended, freeing their sources.
void pruneFinishedSamples();
// Menu sounds ("Back.wav", "Navigation.wav", "Select.wav"), one at a time.
void playUiSound(const char* path);
// Logs a sound event with the running script's actor, life, floor, room and the tick.
void logSoundEvent(const char* text, int sample);

// ---- Chained sounds of the fifth game and the pause of game sounds (game thread) ----
// Plays a list of samples one after another, once or looping.
void playSequenceSamples(const std::vector<int32_t>& list, bool loop);
// Stops the list; it counts as finished.
void stopSequenceSamples();
// The last non-looping list has played out, or was stopped, or none was given.
bool areSequenceSamplesFinished();
// Once per frame in the fifth game: starts the next entry when the current one has ended.
void updateSequenceSamples();
// Freezes or resumes the list and its sound.
void pauseSequenceSamples(bool paused);
// Before a cut-scene: drops the chained sound and one-shot samples, pauses loops and music.
void pauseGameSounds();
// After it: resumes the loops and the music.
void resumeGameSounds();

// ---- MIDI music: HMP songs, standard MIDI files and the SoundFont synthesiser ----
#include "audio/hmpToMidi.h"
#include "audio/midiFile.h"
#include "audio/soundFont.h"
#include "audio/synthChannel.h"
#include "audio/synthVoice.h"
#include "audio/midiMusic.h"
// Plays a standard MIDI file from memory (loading the soundfont of the options, else the default,
// on first use); false when no soundfont or the song cannot be read.
bool playMidiSong(const uint8_t* bytes, size_t size, bool repeat);
// Stops the song: its notes go into their release.
void stopMidiSong();
// Whether a song plays (true until its last note has faded, or for ever with repeat).
bool isMidiPlaying();
// Changes the soundfont during a song ("" = the default one); false when it cannot be read.
bool setSoundFont(const std::string& name);
// Lists the .sf2 files of the "SoundFonts" folder; returns their number.
int listSoundFonts();
// The i-th listed soundfont's file name, empty outside the list.
std::string getSoundFontName(int i);
// At shut-down: stops the MIDI source and frees the song and the synthesiser.
void stopMidiMusic();
