// One voice of the engine: the instance it pulls, its gains and its resampling state.
#pragma once
#include "mixer/mixer.h"

namespace mixer {

struct VoiceSlot {
    Handle handle = 0; // 0: free
    AudioSourceInstance* instance = nullptr;
    AudioSource* source = nullptr;
    Bus* busSource = nullptr; // set when this voice is a bus
    Handle bus = 0;           // the bus it plays on, 0 for the engine
    bool paused = false;
    bool looping = false;
    bool ended = false;   // ended in the mix; freed by the next call from a game-side thread
    bool audible = false; // among the voices mixed in this chunk
    float volume = 1.0f;
    float targetVolume = 1.0f;
    float rampStep = 0.0f;
    unsigned rampLeft = 0;
    float pan = 0.0f;
    float panLeft = 0.70710678f;
    float panRight = 0.70710678f;
    double speed = 1.0;
    int64_t stopAfter = -1; // frames until a scheduled stop, -1 none
    uint64_t order = 0;     // start order, for ties in the loudest-voices choice
    // Source frames fetched but not consumed: planar, `capacity` frames per channel.
    std::vector<float> buffer;
    unsigned capacity = 0;
    unsigned count = 0;
    double pos = 0.0; // position of the next output frame within the block
    bool sourceDone = false;
};

} // namespace mixer
