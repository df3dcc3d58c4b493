// Sound decoded into memory at load time.
#include "mixer/mixer.h"
#include "mixer/sndfileReader.h"

#include <algorithm>
#include <cstring>

namespace mixer {

namespace {

// A bound on decoded sound: about 25 minutes at 44.1 kHz.
constexpr size_t kMaxDecodedFrames = size_t(1) << 26;
constexpr sf_count_t kDecodeBlock = 4096;

// Interleaved frames as the sound keeps them: planar, channel c at planar[c * frames + i].
void toPlanar(const float* interleaved, size_t frames, unsigned channels, std::vector<float>& planar) {
    planar.assign(frames * channels, 0.0f);
    for (size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < channels; ++c)
            planar[c * frames + i] = interleaved[i * channels + c];
}

} // namespace

// A read cursor over the Wav's decoded samples, which it reads in place through a plain pointer.
// That is why the Wav's destructor and its load methods call stop() before they touch the samples.
class WavInstance : public AudioSourceInstance {
public:
    explicit WavInstance(const Wav* wav) : wav_(wav) {}
    unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override {
        const size_t total = wav_->frames_;
        // The inner min keeps the unsigned subtraction from wrapping. With 1000 frames in total,
        // position 900 and 256 asked for, n is 100; the position then reaches 1000 and hasEnded()
        // turns true.
        const size_t n = std::min<size_t>(frames, total - std::min(position_, total));
        for (unsigned c = 0; c < channels && c < wav_->channels; ++c)
            std::memcpy(buffer + c * stride, wav_->samples_.data() + c * total + position_, n * sizeof(float));
        position_ += n;
        return static_cast<unsigned>(n);
    }
    bool hasEnded() override { return position_ >= wav_->frames_; }
    bool rewind() override {
        position_ = 0;
        return true;
    }

private:
    const Wav* wav_;
    size_t position_ = 0;
};

// Reads a whole decoder into planar floats (first two channels).
static bool decodeAll(SNDFILE* file, const SF_INFO& info, std::vector<float>& planar, size_t& frames, unsigned& channels) {
    const int fileChannels = info.channels;
    channels = static_cast<unsigned>(std::min(fileChannels, 2));
    std::vector<float> interleaved;
    // sf_readf_float counts in frames and writes every channel of the file, so the block is sized
    // by the file's channel count, not by the one or two kept.
    std::vector<float> block(static_cast<size_t>(kDecodeBlock) * fileChannels);
    size_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), kDecodeBlock);
        if (got <= 0)
            break;
        // A block that would cross the bound is dropped whole and decoding ends there; what was
        // decoded before it is kept and still counts as success.
        if (total + static_cast<size_t>(got) > kMaxDecodedFrames)
            break;
        // The stride is the file's channel count: for a 6-channel file, frame 2 starts at
        // block[12], and only samples 12 and 13 are kept.
        for (sf_count_t i = 0; i < got; ++i)
            for (unsigned c = 0; c < channels; ++c)
                interleaved.push_back(block[i * fileChannels + c]);
        total += static_cast<size_t>(got);
    }
    if (total == 0)
        return false;
    toPlanar(interleaved.data(), total, channels, planar);
    frames = total;
    return true;
}

Wav::~Wav() { stop(); }

// Decodes an opened file (closing it) into this sound; nothing is kept when it fails.
bool Wav::takeDecoded(SNDFILE* file, const SF_INFO& info) {
    // A failed open arrives here as null, so the load methods need no check of their own.
    if (!file)
        return false;
    unsigned ch = 1;
    const bool ok = decodeAll(file, info, samples_, frames_, ch);
    sf_close(file);
    if (!ok) {
        samples_.clear();
        frames_ = 0;
        return false;
    }
    channels = ch;
    baseSampleRate = static_cast<float>(info.samplerate);
    return true;
}

bool Wav::loadMem(const uint8_t* data, size_t size) {
    // Voices read samples_ directly, so they must be stopped before the vector is cleared.
    // Clearing before the argument check also means that a failed load leaves the source empty.
    stop();
    samples_.clear();
    frames_ = 0;
    if (!data || size == 0)
        return false;
    // A local range is enough because takeDecoded closes the decoder before this function returns.
    ByteRange range;
    range.data = data;
    range.size = static_cast<int64_t>(size);
    SF_INFO info;
    return takeDecoded(openSndfile(range, info), info);
}

bool Wav::load(const char* path) {
    stop();
    samples_.clear();
    frames_ = 0;
    SF_INFO info;
    return takeDecoded(openSndfilePath(path, info), info);
}

bool Wav::loadRawFloat(const float* interleaved, size_t frames, unsigned ch, float sampleRate) {
    stop();
    samples_.clear();
    frames_ = 0;
    // Written as a negated comparison so that a NaN rate is rejected along with zero and negative
    // ones.
    if (!interleaved || frames == 0 || frames > kMaxDecodedFrames || ch < 1 || ch > kMaxChannels || !(sampleRate > 0.0f))
        return false;
    toPlanar(interleaved, frames, ch, samples_);
    frames_ = frames;
    channels = ch;
    baseSampleRate = sampleRate;
    return true;
}

double Wav::lengthSeconds() const { return baseSampleRate > 0.0f ? frames_ / double(baseSampleRate) : 0.0; }

AudioSourceInstance* Wav::createInstance() {
    if (frames_ == 0)
        return nullptr;
    return new WavInstance(this);
}

} // namespace mixer
