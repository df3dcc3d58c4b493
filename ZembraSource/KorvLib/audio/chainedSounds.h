// The fifth game's chained sounds: one list, played one entry after another in one slot.
#pragma once
#include "mixer/mixer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SequenceSamples {
    std::vector<int32_t> list; // entries of "SAMPLES"
    size_t next = 0;           // the next entry to play
    bool loop = false;
    bool active = false;
};

extern SequenceSamples sequenceSamples;
extern bool sequencePaused;
extern bool sequenceSamplesFinished;
extern std::unique_ptr<mixer::AudioSource> sequenceSampleSource;
extern mixer::Handle sequenceSampleHandle;

// Replaces the slot's sound by these bytes (copied) and plays it on the sound bus.
void playSequenceSampleData(const uint8_t* data, int size);
// Stops the slot's voice, frees its source, empties the slot.
void stopSequenceSampleVoice();
// The slot holds a source whose voice the engine still holds.
bool isSequenceSamplePlaying();
// Back to the start values: no list, nothing paused, finished (a new game, a load; tests).
void resetSequenceSamples();
