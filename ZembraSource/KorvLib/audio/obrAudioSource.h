// The first four games' sample entries as stored: a 32-byte head with the block length and the
// rate byte, then unsigned 8-bit mono samples.
#pragma once
#include "mixer/mixer.h"

#include <cstdint>
#include <memory>
#include <vector>

class OBR_AudioSource : public mixer::AudioSource {
public:
    // The source over an entry's bytes (copied), or null when the entry holds no samples. A block
    // that runs past the entry is cut to what is there.
    static std::unique_ptr<OBR_AudioSource> fromEntry(const uint8_t* data, int size);
    ~OBR_AudioSource() override;
    mixer::AudioSourceInstance* createInstance() override;

    std::vector<uint8_t> samples; // unsigned 8-bit, 128 = silence
    int lastIndex = -1;           // index of the last sample

private:
    OBR_AudioSource() = default;
};

class OBR_AudioInstance : public mixer::AudioSourceInstance {
public:
    explicit OBR_AudioInstance(const OBR_AudioSource* source) : source_(source) {}
    unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override;
    bool hasEnded() override;
    bool rewind() override;

private:
    const OBR_AudioSource* source_;
    int next_ = 0;
};
