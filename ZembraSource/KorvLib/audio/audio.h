// Audio: what the audio subsystem offers the others.
#pragma once
#include "mixer/mixer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HqrCache;

// ---- Engine and buses ----
// Main thread, once at start-up after SDL's video part: starts the engine, the music and the sound bus.
void initAudio();
// Main thread, each pass of the main loop: global volume and the bus volumes from the options.
void updateAudioVolumes();
// At quit: stops the voice, AdLib and MIDI output and both buses, and closes the engine.
void shutdownAudio();
// At quit: stops the voice and the CD audio; empties the cache of pre-decoded voice pages (the
// voice is stopped first: a cached page plays in place).
void stopCdAudioAndVoice();
void clearVoiceCache();
// Stops the voice-over that plays and frees what it read from.
void stopVoice();
// Tests and tools: initAudio with the engine mixed only on demand (no device), by mixAudioWithoutDevice.
void initAudioWithoutDevice();
// Tests and tools: the next `frames` frames of such an engine's mix (44 100 Hz stereo, interleaved);
// silence when no engine runs.
void mixAudioWithoutDevice(float* interleaved, unsigned frames);
// The engine's rate (44100 without an engine); the AdLib and MIDI sources render at it.
unsigned getAudioSampleRate();
// Plays a music source on the music bus; the voice handle, 0 when nothing plays.
mixer::Handle playOnMusicBus(mixer::AudioSource& source);
// Plays a sound on the sound bus at the source's own volume; logs when the voice limit is reached.
mixer::Handle playOnSoundBus(mixer::AudioSource& source);

// ---- Start of a game (game thread, in the order of the game program's start-of-game loading) ----
// "PRIORITY.OBR": one priority byte per sample.
extern uint8_t* samplePriorities;
extern int32_t samplePriorityCount;
// The entry caches of the music archive ("LISTMUS") and of the sample archive ("LISTSAMP", or
// "SAMPLES" in the fifth game): the one cache every sample is played from.
extern std::unique_ptr<HqrCache> listMus;
extern std::unique_ptr<HqrCache> listSamp;
// Starts the AdLib driver (initAdlib); true when it runs.
bool startMusicDriver();
// Loads samplePriorities; fatal when "PRIORITY.OBR" cannot be read.
void loadSamplePriorities();
// Makes listMus and listSamp anew.
void createSoundCaches();

// ---- Game samples (game thread) ----
// Sample queued to start when nothing plays: low 14 bits the sample, bit 0x4000 looping; -1 none.
extern int32_t queuedSample;
// The sample last started by playSample (-1 none); a game reset and the book screen clear it.
extern int32_t lastSample;
// The 44-byte header of a PCM WAVE whose data of dataBytes follows it.
constexpr size_t kWaveHeaderSize = 44;
void writeWaveHeader(uint8_t* out, uint32_t rate, uint32_t channels, uint32_t bits, uint32_t dataBytes);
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
// A new game or a loaded save: stops every game sample and puts the sample state back to its
// start (last, skipped and queued sample, the looping sample and its priority, the repeat count,
// the fifth game's channels and chained sounds, which count as finished). The menus' interface
// sound goes on.
void resetSampleState();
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

// ---- Music requests (game thread) ----
// The music last requested: -1 none, -2 while the scripts fade it out before a queued one.
extern int16_t currentMusic;
// The current music is a CD track (set by playMusic only).
extern bool cdMusicPlaying;
// Requests music n (nothing when it is current): the main game's song n, else CD track then AdLib piece.
void playMusic(int music);
// The main game's song n played in a loop; no same-number check.
void playMusicRepeated(int music);
// Stops the music and forgets the request (currentMusic -1).
void stopMusic();
// Whether the current music has played out (the game loop polls it every pass).
bool isMusicFinished();
// Song n of "MUSIC.PAK" (else "DOSMUS.PAK") through the MIDI player; a negative n only stops.
void playOrvaneSong(int music, bool repeat);

// ---- CD audio (game thread) ----
// Plays CD track n as music (track files, then CD images); false when the track is nowhere.
bool playCdTrack(int track);
bool isCdMusicPlaying();
void stopCdMusic();
// Plays CD track n as the voice and stops it after the given seconds.
void playCdTrackVoice(int track, int seconds);

// ---- Voice-over (game thread) ----
// Plays the game's voice file of that name (game CD, working folder, CD image) as the voice.
void playVoiceFile(const std::string& name);
// READ_ON_PICTURE: voice n of the replacement narrator, else the game's "%06d.VOC".
void playVocByIndex(int number);
// Plays WAVE bytes in place as the voice (freed with it when owned); false when unreadable.
bool playVoiceData(uint8_t* wave, size_t size, bool takeOwnership, const char* label);
// Plays VOC bytes (converted, the caller keeps them) as the voice; false when they do not convert.
bool playVocData(const uint8_t* voc, size_t size, const char* label);
// The replacement narrators of the "Voices" folder (sub-folders with a voice 0), in byte order.
std::vector<std::string> listNarrators();
// Book screen: starts decoding a page's voices in the background (once per page and narrator).
void osystem_preDecodeVocPage(int book, int page);
// Book screen: plays a page's voices, from the background decoding when it has finished.
void playBookPageVoc(int book, int page);

// ---- Book narration of the third game (game thread) ----
// One book of a timing table: per page 0-9, the CD track (low byte) and seconds (high byte); 0 none.
struct NarrationRow {
    int32_t book = 0;
    uint16_t pages[10] = {};
};
// Plays a page's narration with the timing table of the CD's language or of the executable.
void playBookPageVoiceVeld3(int book, int page);
// Reads the executable's timing table, once per process.
void readNarratorTimings();

// ---- AdLib music driver (one emulated OPL2 chip) ----
// One song entry of LISTMUS: the argument of driver call 3 (the driver keeps its own copy).
struct AdlibSong {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
// Runs driver call 0-8 under the driver's lock: 0 tick, 1 init, 2 reset the chip, 3 load the
// AdlibSong given, 5 control (an AdlibControlRecord), 8 status (0). -1 for a refused song, a
// missing argument or a call outside 0-8.
int adlibCall(int call, const void* argument);
// Driver call 5: flags 0x40 stop, 0x80 start at volume `value`, 0x8000 fade target, 0x10 query
// (-1 when no channel plays, else the largest note count). `spare` is not read.
int adlibControl(int value, int spare, int flags);
// Once at start-up: makes the chip at the engine's rate and resets it. 1 when the chip runs, else 0.
int initAdlib();
// Once at quit, after the audio engine has stopped: destroys the chip.
void shutdownAdlib();
// Whether the driver has been started (the AdLib output renders silence until then).
bool isAdlibRunning();

// ---- AdLib output ----
// Fills a buffer of 16-bit samples from the chip, ticking the driver every 1500 bytes rendered
// (the audio device's thread calls it through the AdLib source).
void renderAdlib(int16_t* buffer, size_t byteCount);
// Game thread, after each AdLib start: plays the AdLib source on the music bus unless it plays.
void startAdlibOutput();
// At the audio engine's shut-down: stops the AdLib voice and deletes the source.
void stopAdlibOutput();

// ---- MIDI music: HMP songs, standard MIDI files and the SoundFont synthesiser ----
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
