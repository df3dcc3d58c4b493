/*
 * Turns a stored sample entry into a mixer source and plays it. fromEntry checks the head, copies
 * the samples and sets the rate; each instance then keeps its own position and converts bytes to
 * floats as the mixer asks for them. Instances read through a plain pointer to the source, so the
 * source must outlive them, and its destructor calls stop before the samples go.
 */
#include "audio/obrAudioSource.h"
#include "audio/audio.h"

#include "data/entryReader.h"
#include "platform/platform.h"

#include <cstdio>

namespace {
constexpr int kHeadSize = 32;     // samples start here
constexpr int kLengthOffset = 27; // 24-bit block length: rate byte, codec byte and samples
constexpr int kRateOffset = 30;
} // namespace

std::unique_ptr<OBR_AudioSource> OBR_AudioSource::fromEntry(const uint8_t* data, int size) {
    if (!data || size < kHeadSize) {
        std::printf("[AL] [SOUND] Raw sample of %s is too short to hold samples\n", countedWords(size, "byte", "bytes").c_str());
        return nullptr;
    }
    const int length = int(EntryReader(data, size_t(size)).u24At(kLengthOffset));
    if (length < 3) {
        std::printf("[AL] [SOUND] Raw sample block length %d holds no samples\n", length);
        return nullptr;
    }
    // The block length also counts the rate and codec bytes: a length of 1002 means 1000 samples.
    int count = length - 2;
    if (count > size - kHeadSize) {
        std::printf("[AL] [SOUND] Raw sample block of %d bytes runs past its entry of %d bytes: cut to %s\n", length, size,
                    countedWords(size - kHeadSize, "sample", "samples").c_str());
        count = size - kHeadSize;
    }
    if (count <= 0)
        return nullptr;
    std::unique_ptr<OBR_AudioSource> source(new OBR_AudioSource());
    source->samples.assign(data + kHeadSize, data + kHeadSize + count);
    source->lastIndex = count - 1;
    source->channels = 1;
    // Rate byte 131 gives 1000000 / 125 = 8000 Hz. The divisor runs from 1 to 256, so it is never
    // zero.
    source->baseSampleRate = static_cast<float>(1000000u / (256u - data[kRateOffset]));
    return source;
}

OBR_AudioSource::~OBR_AudioSource() { stop(); }

mixer::AudioSourceInstance* OBR_AudioSource::createInstance() { return new OBR_AudioInstance(this); }

unsigned OBR_AudioInstance::getAudio(float* buffer, unsigned frames, unsigned) {
    unsigned written = 0;
    while (written < frames && next_ <= source_->lastIndex) {
        // Byte 0 becomes -1.0, 128 becomes 0.0 and 255 about 0.992.
        buffer[written++] = (static_cast<int>(source_->samples[next_]) - 128) / 128.0f;
        ++next_;
    }
    return written;
}

bool OBR_AudioInstance::hasEnded() { return source_->lastIndex < 0 || next_ > source_->lastIndex; }

bool OBR_AudioInstance::rewind() {
    next_ = 0;
    return true;
}
