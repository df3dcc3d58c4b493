// The games' samples: the list of playing samples with the sources they own, the script state
// around them, and the way entries of the sample archive are read.
#pragma once
#include "mixer/mixer.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SampleVoice {
    mixer::Handle handle = 0;
    std::unique_ptr<mixer::AudioSource> source; // freed when the entry is removed
    bool looping = false;
    int32_t channel = -1; // the fifth game's sample channel 0..7, -1 none
};

constexpr int kSampleChannels = 8;

extern std::vector<SampleVoice> activeSamples;
extern mixer::Handle uiSoundHandle;
extern std::unique_ptr<mixer::AudioSource> uiSoundSource;

extern int32_t lastSkippedSample;
extern int32_t currentLoopingSample;
extern int32_t loopingPriority;
extern bool repeatAsked;
extern int32_t repeatPasses;
extern int32_t channelSample[kSampleChannels];
extern bool channelLoop[kSampleChannels];
extern uint32_t channelStartTick[kSampleChannels];

// "LISTSAMP", or "SAMPLES" in the fifth game.
const char* sampleArchiveName();
// Makes listSamp anew for the game's sample archive.
void createSampleCache();
// The entry through the sample cache (owned by the cache), its size in *size; null when it cannot
// be loaded or is too large for the cache.
const uint8_t* fetchSampleEntry(int index, int* size);
// Forgets every cached entry (a new game's data, or tests).
void clearSampleEntryCache();
// The priority byte of a sample (0 when the table has none for it).
int samplePriority(int sample);

// Whether the entry's voice is still held by the engine.
bool samplePlays(const SampleVoice& entry);
// Stops the voice, frees the source and erases the entry at `index` of activeSamples.
void removeSampleAt(size_t index);
// Removes every entry of one channel / sets the voice volume of every entry of one channel.
void stopChannelSamples(int channel);
void setChannelSampleVolume(int channel, float volume);
void playSampleOnChannel(int channel, const uint8_t* data, int size, bool looping, float volume);
