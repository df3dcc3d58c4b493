// Small sources for the mixer's tests: sines, constants, and a counter of pulled frames.
#pragma once
#include "mixer/mixer.h"

#include <atomic>
#include <cmath>
#include <vector>

// A sine of `frequency` Hz and `amplitude`, `length` frames long (0: endless), at `rate` Hz.
class SineSource : public mixer::AudioSource {
public:
    // The length defaults to 0, which makes the sine endless. The constructor only stores values,
    // and each instance from createInstance() reads them back through its pointer to this source.
    SineSource(double frequency, float amplitude, size_t length = 0, float rate = 44100.0f, unsigned ch = 1)
        : frequency_(frequency), amplitude_(amplitude), length_(length) {
        baseSampleRate = rate;
        channels = ch;
    }
    // Instances read length_, amplitude_ and pulled through a raw pointer, so stop() is called
    // here, while those members still exist. The base destructor runs only after they are gone.
    ~SineSource() override { stop(); }
    // rewind() does not take anything back, so a looped sine counts its frames again on each pass.
    std::atomic<size_t> pulled{0}; // frames handed out by all instances

    mixer::AudioSourceInstance* createInstance() override { return new Instance(this); }

private:
    class Instance : public mixer::AudioSourceInstance {
    public:
        explicit Instance(SineSource* s) : s_(s) {}
        unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override {
            unsigned n = frames;
            // Length 0 skips the limit. Otherwise only the rest is given: at position 90 of 100, a
            // request for 64 frames returns 10.
            if (s_->length_)
                n = static_cast<unsigned>(std::min<size_t>(frames, s_->length_ - position_));
            for (unsigned i = 0; i < n; ++i) {
                // The phase comes from the absolute position, so consecutive blocks join without a
                // jump.
                const float v =
                    s_->amplitude_ * static_cast<float>(std::sin(2.0 * M_PI * s_->frequency_ * (position_ + i) / sampleRate));
                // Channels lie one after the other, `stride` floats apart: with a stride of 512,
                // frame 3 of channel 1 is at 515.
                for (unsigned c = 0; c < channels; ++c)
                    buffer[c * stride + i] = v;
            }
            position_ += n;
            s_->pulled += n;
            return n;
        }
        bool hasEnded() override { return s_->length_ && position_ >= s_->length_; }
        bool rewind() override {
            position_ = 0;
            return true;
        }

    private:
        SineSource* s_;
        size_t position_ = 0;
    };
    double frequency_;
    float amplitude_;
    size_t length_;
};

// `length` frames of one constant value (0: endless).
class ConstantSource : public mixer::AudioSource {
public:
    ConstantSource(float value, size_t length, float rate = 44100.0f) : value_(value), length_(length) { baseSampleRate = rate; }
    ~ConstantSource() override { stop(); }
    std::atomic<size_t> pulled{0};
    mixer::AudioSourceInstance* createInstance() override { return new Instance(this); }

private:
    class Instance : public mixer::AudioSourceInstance {
    public:
        explicit Instance(ConstantSource* s) : s_(s) {}
        unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override {
            // position_ grows only by what was handed out, so it stays within length_ and the
            // subtraction cannot wrap.
            unsigned n = s_->length_ ? static_cast<unsigned>(std::min<size_t>(frames, s_->length_ - position_)) : frames;
            for (unsigned c = 0; c < channels; ++c)
                for (unsigned i = 0; i < n; ++i)
                    buffer[c * stride + i] = s_->value_;
            position_ += n;
            s_->pulled += n;
            return n;
        }
        bool hasEnded() override { return s_->length_ && position_ >= s_->length_; }
        bool rewind() override {
            position_ = 0;
            return true;
        }

    private:
        ConstantSource* s_;
        size_t position_ = 0;
    };
    float value_;
    size_t length_;
};

// Mixes `frames` frames offline and returns them interleaved.
inline std::vector<float> mixFrames(mixer::Engine& engine, unsigned frames) {
    std::vector<float> out(frames * 2);
    engine.mix(out.data(), frames);
    return out;
}

inline double rms(const std::vector<float>& interleaved, unsigned channel, size_t from = 0, size_t to = SIZE_MAX) {
    double sum = 0;
    size_t n = 0;
    // `from` and `to` count frames, not floats, and `to` is excluded. The default end is cut to
    // the frames there are.
    for (size_t i = from; i < interleaved.size() / 2 && i < to; ++i, ++n)
        sum += double(interleaved[2 * i + channel]) * interleaved[2 * i + channel];
    return n ? std::sqrt(sum / n) : 0.0;
}

// Upward zero crossings per second of one channel.
inline double frequencyOf(const std::vector<float>& interleaved, unsigned channel, size_t from, size_t to) {
    int crossings = 0;
    size_t first = 0, last = 0;
    // Starts one frame late because each sample is compared with the one before it. A sample of
    // exactly 0 counts as below, so a crossing through it is counted once.
    for (size_t i = from + 1; i < to && i < interleaved.size() / 2; ++i)
        if (interleaved[2 * (i - 1) + channel] <= 0.0f && interleaved[2 * i + channel] > 0.0f) {
            if (!crossings)
                first = i;
            last = i;
            ++crossings;
        }
    // Crossings at frames 100, 200 and 300 span two periods: 2 x 44100 / 200 = 220.5 x 2 = 441 Hz.
    return crossings > 1 ? (crossings - 1) * 44100.0 / double(last - first) : 0.0;
}

// At 1.65 the cubic gives 1.4355 - 0.4492125 = 0.9862875, the limit itself, so the curve has no
// step there.
inline float softClip(float x) {
    if (x <= -1.65f)
        return -0.9862875f;
    if (x >= 1.65f)
        return 0.9862875f;
    return 0.87f * x - 0.1f * x * x * x;
}
