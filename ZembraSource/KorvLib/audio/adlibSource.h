// The AdLib output as a source of the mixer: the emulated chip, mono, at the engine's rate.
#pragma once
#include <cstdint>

#include "mixer/mixer.h"

class AdlibSource : public mixer::AudioSource {
public:
    AdlibSource();
    ~AdlibSource() override;
    mixer::AudioSourceInstance* createInstance() override;
};

class AdlibInstance : public mixer::AudioSourceInstance {
public:
    // Renders the chip (ticking the driver) and scales it so that full scale is about 6.0.
    unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override;
    bool hasEnded() override { return false; } // the chip plays for as long as the engine runs

private:
    // Made with the instance, so that the mixing thread never allocates: requests of any size are
    // rendered a block at a time.
    static constexpr unsigned blockSamples = 512;
    int16_t block[blockSamples];
};

// The one AdLib source and its voice on the music bus (null and 0 until the first AdLib piece).
extern AdlibSource* adlibSource;
extern mixer::Handle adlibVoice;
