#include "audio/synthVoice.h"
#include "audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/synthChannel.h"
#include "audio/synthRecords.h"

namespace {

constexpr int kBlock = 64;
constexpr double kPi = 3.14159265358979323846;
constexpr int kSustainLength = 0x7FFFFFFF;
constexpr int kDoneLength = 0x7FFFFFF;

// Seconds as a sample count, truncated and kept inside an int.
int toSamples(double seconds, float rate) {
    const double n = seconds * rate;
    if (!(n > 0))
        return 0;
    return n >= 2147483000.0 ? 2147483000 : int(n);
}

bool envelopeFinished(const SynthEnvelope& e) { return e.segment >= SegRelease; }

void advanceEnvelope(SynthEnvelope& e, int n, float rate, SynthVoice::RenderCache::Power& power) {
    if (e.slope != 0) {
        if (e.flags & 1) {
            if (e.slope != power.slope || n != power.frames) {
                power.slope = e.slope;
                power.frames = n;
                power.power = std::pow(e.slope, float(n));
            }
            e.level *= power.power;
        } else {
            e.level += e.slope * float(n);
        }
    }
    e.samplesLeft -= n;
    if (e.samplesLeft <= 0)
        synthEnvelopeNext(e, e.segment, rate);
}

void advanceLfo(SynthLfo& lfo, int n) {
    if (lfo.samplesUntilStart > n) {
        lfo.samplesUntilStart -= n;
        return;
    }
    lfo.level += lfo.step * float(n);
    if (lfo.level > 1) {
        lfo.step = -lfo.step;
        lfo.level = 2 - lfo.level;
    } else if (lfo.level < -1) {
        lfo.step = -lfo.step;
        lfo.level = -2 - lfo.level;
    }
}

void setupLowpass(SynthVoice::Lowpass& f, double cutoffCents, float rate) {
    const double ratio = cutoffCents <= 13500 ? synthCentsToHertz(cutoffCents) / rate : 1.0;
    f.active = ratio < 0.499;
    if (!f.active)
        return;
    const double k = std::tan(kPi * ratio);
    const double kk = k * k;
    const double norm = 1 / (1 + k * f.resonanceInverse + kk);
    f.a0 = kk * norm;
    f.a1 = 2 * f.a0;
    f.b1 = 2 * (kk - 1) * norm;
    f.b2 = (1 - k * f.resonanceInverse + kk) * norm;
}

SynthVoice* findFreeVoice(SoundFontSynth* synth, int presetIndex, uint32_t group) {
    SynthVoice* chosen = nullptr;
    for (SynthVoice& v : synth->voices) {
        if (v.preset == -1) {
            if (chosen == nullptr)
                chosen = &v;
            if (group == 0)
                break;
        } else if (group != 0 && v.preset == presetIndex && v.region->exclusiveGroup == group) {
            synthVoiceEndQuick(synth, v);
        }
    }
    if (chosen != nullptr)
        return chosen;
    // Grow by four inside the memory reserved at load; beyond it the note is dropped.
    if (synth->voices.size() + 4 > synth->voices.capacity())
        return nullptr;
    const size_t first = synth->voices.size();
    synth->voices.resize(first + 4);
    return &synth->voices[first];
}

// Voices a note could take now: the free ones and those the reserved memory still has room for.
int availableVoices(const SoundFontSynth* synth) {
    int free = 0;
    for (const SynthVoice& v : synth->voices)
        free += v.preset == -1;
    const size_t room = synth->voices.capacity() - synth->voices.size();
    return free + int(room / 4 * 4);
}

// Rendering: a block of at most kBlock samples at a time. Per voice, the block's set-up (filter,
// pitch step, gain, envelopes and LFOs) is worked out first. Filtered voices then go in groups of
// kLanes, side by side: their samples are interpolated from the pool and filtered by one loop over
// the block with the voices inside it, which the compiler turns into vector operations, and which
// overlaps the lowpass chains (each sample's output feeds the next one's). Last, each voice's
// samples are panned into the output in voice order. Every voice's arithmetic, and the order of the
// additions into each output sample, are those of rendering the voices one after another.

constexpr int kLanes = 4;

// A voice's part of the block being rendered.
struct VoiceBlock {
    SynthVoice* voice = nullptr;
    int count = 0;         // samples rendered: fewer than the block when the sample ends in it
    bool filtered = false; // its samples go through the lowpass
    bool plain = false;    // its position neither wraps nor reaches the sample's end in this block
    bool ends = false;     // the voice is free after this block
    float left = 0, right = 0;
    double position = 0, step = 0;
    float mono[kBlock]; // the voice's samples before the pan
};

// Interpolates the block's samples from the pool, advancing and looping the position; returns how
// many there are before the sample's end. Filtered voices keep the double precision for the
// lowpass (`input`, every `stride`-th element), the others give floats (`mono`).
template <bool kFiltered, bool kLoops>
int interpolate(const float* pool, double& position, double step, const SynthVoice& voice, double end, int n, double* input,
                int stride, float* mono) {
    const uint32_t loopStart = voice.loopStart, loopEnd = voice.loopEnd;
    const double loopLength = double(loopEnd) - loopStart + 1;
    const double wrapAt = loopEnd + 1.0;
    int i = 0;
    for (; i < n && position < end; ++i) {
        const uint32_t at = uint32_t(position);
        const uint32_t next = kLoops && at >= loopEnd ? loopStart : at + 1;
        if constexpr (kFiltered) {
            const double fraction = position - at;
            input[i * stride] = pool[at] + (pool[next] - pool[at]) * fraction;
        } else {
            const float fraction = float(position - at);
            mono[i] = pool[at] + (pool[next] - pool[at]) * fraction;
        }
        position += step;
        if (kLoops && position >= wrapAt) {
            position -= loopLength;
            if (position >= wrapAt)
                position = loopStart + std::fmod(position - loopStart, loopLength);
        }
    }
    return i;
}

template <bool kFiltered> int interpolate(const float* pool, VoiceBlock& b, int n, double* input, int stride) {
    const SynthVoice& voice = *b.voice;
    const double end = voice.region->end;
    if (voice.loopStart < voice.loopEnd)
        return interpolate<kFiltered, true>(pool, b.position, b.step, voice, end, n, input, stride, b.mono);
    return interpolate<kFiltered, false>(pool, b.position, b.step, voice, end, n, input, stride, b.mono);
}

// Two lanes of doubles, floats or indices in one vector register (GCC and Clang vector extensions;
// their element-wise operations round exactly as the scalar ones).
typedef double Double2 __attribute__((vector_size(16)));
typedef float Float2 __attribute__((vector_size(8)));
typedef int32_t Int2 __attribute__((vector_size(8)));

// The interpolation of the first `plain` lanes (plain voices: no wrap, no end, the next sample of
// the pool is always the one after) side by side, kPairs lanes at a time; lanes past them idle on
// the pool's first sample.
template <int kPairs>
void interpolateLanes(const float* pool, VoiceBlock* const* lanes, int plain, int n, double (*input)[kLanes]) {
    Double2 position[kPairs], step[kPairs];
    for (int h = 0; h < kPairs; ++h)
        for (int k = 0; k < 2; ++k) {
            const int v = 2 * h + k;
            position[h][k] = v < plain ? lanes[v]->position : 0;
            step[h][k] = v < plain ? lanes[v]->step : 0;
        }
    for (int i = 0; i < n; ++i) {
        for (int h = 0; h < kPairs; ++h) {
            // positions stay below the sample's end, which a pool of 16-bit samples keeps below 2^31
            const Int2 at = __builtin_convertvector(position[h], Int2);
            const Double2 fraction = position[h] - __builtin_convertvector(at, Double2);
            const Float2 here = {pool[at[0]], pool[at[1]]};
            const Float2 next = {pool[at[0] + 1], pool[at[1] + 1]};
            const Double2 value =
                __builtin_convertvector(here, Double2) + __builtin_convertvector(next - here, Double2) * fraction;
            std::memcpy(&input[i][2 * h], &value, sizeof value);
            position[h] += step[h];
        }
    }
    for (int v = 0; v < plain; ++v) {
        lanes[v]->position = position[v / 2][v % 2];
        lanes[v]->count = n;
    }
}

// The lowpass over samples [from, to) of 2 * kPairs lanes side by side; each lane's filter has its
// own state and coefficients, and its arithmetic is the same as alone.
template <int kPairs> void filterLanes(VoiceBlock* const* lanes, const double (*input)[kLanes], int from, int to) {
    Double2 a0[kPairs], a1[kPairs], b1[kPairs], b2[kPairs], z1[kPairs], z2[kPairs];
    for (int h = 0; h < kPairs; ++h)
        for (int k = 0; k < 2; ++k) {
            const SynthVoice::Lowpass& f = lanes[2 * h + k]->voice->lowpass;
            a0[h][k] = f.a0;
            a1[h][k] = f.a1;
            b1[h][k] = f.b1;
            b2[h][k] = f.b2;
            z1[h][k] = f.z1;
            z2[h][k] = f.z2;
        }
    for (int i = from; i < to; ++i) {
        for (int h = 0; h < kPairs; ++h) {
            Double2 in;
            std::memcpy(&in, &input[i][2 * h], sizeof in);
            const Double2 value = in * a0[h] + z1[h];
            z1[h] = in * a1[h] + z2[h] - b1[h] * value;
            z2[h] = in * a0[h] - b2[h] * value;
            const Float2 out = __builtin_convertvector(value, Float2);
            lanes[2 * h]->mono[i] = out[0];
            lanes[2 * h + 1]->mono[i] = out[1];
        }
    }
    for (int h = 0; h < kPairs; ++h)
        for (int k = 0; k < 2; ++k) {
            SynthVoice::Lowpass& f = lanes[2 * h + k]->voice->lowpass;
            f.z1 = z1[h][k];
            f.z2 = z2[h][k];
        }
}

// The lowpass of one lane over samples [from, to).
void filterLane(VoiceBlock& b, const double (*input)[kLanes], int lane, int from, int to) {
    SynthVoice::Lowpass& f = b.voice->lowpass;
    const double a0 = f.a0, a1 = f.a1, b1 = f.b1, b2 = f.b2;
    double z1 = f.z1, z2 = f.z2;
    for (int i = from; i < to; ++i) {
        const double in = input[i][lane];
        const double value = in * a0 + z1;
        z1 = in * a1 + z2 - b1 * value;
        z2 = in * a0 - b2 * value;
        b.mono[i] = float(value);
    }
    f.z1 = z1;
    f.z2 = z2;
}

double cachedTimecentsToSeconds(SynthVoice::RenderCache& cache, double cents) {
    if (cents != cache.pitchCents) {
        cache.pitchCents = cents;
        cache.pitchSeconds = synthTimecentsToSeconds(cents);
    }
    return cache.pitchSeconds;
}

float cachedDecibelsToGain(SynthVoice::RenderCache& cache, float decibels) {
    if (decibels != cache.gainDb) {
        cache.gainDb = decibels;
        cache.gain = synthDecibelsToGain(decibels);
    }
    return cache.gain;
}

// The block's set-up of a voice: filter, pitch step, gain, envelopes and LFOs.
void beginBlock(SoundFontSynth* synth, SynthVoice& voice, int n, VoiceBlock& b) {
    const SoundFontRegion& r = *voice.region;
    const float rate = synth->outputRate;
    const bool modEnvOn = r.modEnvToPitch != 0 || r.modEnvToFilter != 0;
    const bool modLfoOn = voice.modLfo.step != 0 && (r.modLfoToPitch != 0 || r.modLfoToFilter != 0 || r.modLfoToVolume != 0);
    const bool vibLfoOn = voice.vibLfo.step != 0 && r.vibLfoToPitch != 0;
    const bool dynamicFilter = (modLfoOn && r.modLfoToFilter != 0) || (modEnvOn && r.modEnvToFilter != 0);
    const bool dynamicPitch = (modLfoOn && r.modLfoToPitch != 0) || vibLfoOn || (modEnvOn && r.modEnvToPitch != 0);
    const bool dynamicGain = modLfoOn && r.modLfoToVolume != 0;
    SynthVoice::RenderCache& cache = voice.cache;
    SynthVoice::Lowpass& f = voice.lowpass;

    if (dynamicFilter) {
        const double cutoff = r.filterCutoff + voice.modLfo.level * r.modLfoToFilter + voice.modEnvelope.level * r.modEnvToFilter;
        if (cutoff != cache.cutoffCents || rate != cache.cutoffRate) {
            cache.cutoffCents = cutoff;
            cache.cutoffRate = rate;
            setupLowpass(f, cutoff, rate);
        }
    }
    const double cents = dynamicPitch ? voice.pitchInputCents + voice.modLfo.level * r.modLfoToPitch +
                                            voice.vibLfo.level * r.vibLfoToPitch + voice.modEnvelope.level * r.modEnvToPitch
                                      : voice.pitchInputCents;
    const double step = cachedTimecentsToSeconds(cache, cents) * voice.pitchOutputFactor;
    const float noteGain = cachedDecibelsToGain(
        cache, dynamicGain ? voice.noteGainDb + voice.modLfo.level * r.modLfoToVolume * 0.1f : voice.noteGainDb);
    const float gain = noteGain * voice.volumeEnvelope.level;
    advanceEnvelope(voice.volumeEnvelope, n, rate, cache.volumePower);
    if (modEnvOn)
        advanceEnvelope(voice.modEnvelope, n, rate, cache.modPower);
    if (modLfoOn)
        advanceLfo(voice.modLfo, n);
    if (vibLfoOn)
        advanceLfo(voice.vibLfo, n);

    b.voice = &voice;
    b.left = gain * voice.panLeft;
    b.right = gain * voice.panRight;
    b.filtered = f.active;
    b.position = voice.samplePosition;
    b.step = step;
    b.count = 0;
    // Plain when even the position after the last sample (a sample's margin covers the rounding of
    // the steps) stays below the loop's end and the sample's end; an infinite or NaN pitch is not.
    const double last = b.position + step * n + 1.0;
    const double limit = voice.loopStart < voice.loopEnd ? std::min(double(voice.loopEnd), double(r.end)) : r.end;
    b.plain = b.position >= 0 && last < limit;
}

// Whether the voice is free after its block: its sample or its volume envelope has ended.
void endBlock(VoiceBlock& b) {
    SynthVoice& voice = *b.voice;
    b.ends = !(b.position < voice.region->end) || voice.volumeEnvelope.segment == SegDone;
    if (!b.ends)
        voice.samplePosition = b.position;
}

// Adds a voice's samples into the interleaved stereo output.
void panInto(float* __restrict output, const float* __restrict mono, int count, float left, float right) {
    for (int i = 0; i < count; ++i) {
        output[2 * i] += mono[i] * left;
        output[2 * i + 1] += mono[i] * right;
    }
}

// One block of the voices given to `add`, mixed into the output in the order they were given.
class BlockRenderer {
public:
    BlockRenderer(SoundFontSynth* synth, int frames) : synth_(synth), frames_(frames) { spare_.voice = &spareVoice_; }

    // Renders the voice's block; `output` is where the voices given so far go when the renderer
    // must make room.
    void add(SynthVoice& voice, float* output = nullptr) {
        if (used_ == kInFlight)
            finish(output);
        VoiceBlock& b = blocks_[used_++];
        beginBlock(synth_, voice, frames_, b);
        if (!b.filtered) {
            b.count = interpolate<false>(synth_->samples.data(), b, frames_, nullptr, 0);
            endBlock(b);
            return;
        }
        lanes_[laneCount_++] = &b;
        if (laneCount_ == kLanes)
            renderLanes();
    }

    // Renders what waits and pans every block into the output; the blocks are then free again.
    void finish(float* output) {
        renderLanes();
        for (int k = 0; k < used_; ++k) {
            VoiceBlock& b = blocks_[k];
            panInto(output, b.mono, b.count, b.left, b.right);
            if (b.ends)
                b.voice->preset = -1;
        }
        used_ = 0;
    }

private:
    static constexpr int kInFlight = 4 * kLanes; // blocks rendered before they are mixed

    // Interpolates and filters the waiting filtered voices: side by side as far as all of them go,
    // then each alone.
    void renderLanes() {
        if (laneCount_ == 0)
            return;
        // The plain voices first, side by side; each of the others alone. Lanes without a voice
        // work on the spare block.
        int plain = 0;
        for (int v = 0; v < laneCount_; ++v)
            if (lanes_[v]->plain)
                std::swap(lanes_[plain++], lanes_[v]);
        VoiceBlock* lanes[kLanes];
        for (int v = 0; v < kLanes; ++v)
            lanes[v] = v < laneCount_ ? lanes_[v] : &spare_;
        const float* pool = synth_->samples.data();
        if (plain > 2)
            interpolateLanes<2>(pool, lanes, plain, frames_, input_);
        else if (plain > 0)
            interpolateLanes<1>(pool, lanes, plain, frames_, input_);
        int common = frames_;
        for (int v = plain; v < laneCount_; ++v) {
            lanes_[v]->count = interpolate<true>(pool, *lanes_[v], frames_, &input_[0][v], kLanes);
            common = std::min(common, lanes_[v]->count);
        }
        if (laneCount_ > 2)
            filterLanes<2>(lanes, input_, 0, common);
        else
            filterLanes<1>(lanes, input_, 0, common);
        for (int v = 0; v < laneCount_; ++v) {
            filterLane(*lanes_[v], input_, v, common, lanes_[v]->count);
            endBlock(*lanes_[v]);
        }
        laneCount_ = 0;
    }

    SoundFontSynth* synth_;
    int frames_;
    int used_ = 0, laneCount_ = 0;
    VoiceBlock* lanes_[kLanes] = {};
    double input_[kBlock][kLanes] = {}; // the waiting voices' interpolated samples, lane by lane
    VoiceBlock blocks_[kInFlight];
    SynthVoice spareVoice_;
    VoiceBlock spare_;
};

} // namespace

double synthCentsToHertz(double cents) { return 8.176 * std::pow(2.0, cents / 1200.0); }

double synthTimecentsToSeconds(double timecents) { return std::pow(2.0, timecents / 1200.0); }

float synthDecibelsToGain(float decibels) { return decibels > -100.0f ? std::pow(10.0f, decibels * 0.05f) : 0.0f; }

float synthGainToDecibels(float gain) { return gain > 0.00001f ? 20.0f * std::log10(gain) : -100.0f; }

void synthEnvelopeNext(SynthEnvelope& e, int from, float rate) {
    const bool volume = (e.flags & 2) != 0;
    const SoundFontRegion::Envelope& p = e.parameters;
    e.flags &= 2;
    switch (from) {
    case SegNone:
        e.segment = SegDelay;
        e.samplesLeft = toSamples(p.delay, rate);
        if (e.samplesLeft > 0) {
            e.level = 0;
            e.slope = 0;
            return;
        }
        [[fallthrough]];
    case SegDelay:
        e.segment = SegAttack;
        e.samplesLeft = toSamples(volume ? p.attack : p.attack * (145 - e.velocity) / 144.0, rate);
        if (e.samplesLeft > 0) {
            e.level = 0;
            e.slope = 1.0f / float(e.samplesLeft);
            return;
        }
        [[fallthrough]];
    case SegAttack:
        e.segment = SegHold;
        e.samplesLeft = toSamples(p.hold, rate);
        if (e.samplesLeft > 0) {
            e.level = 1;
            e.slope = 0;
            return;
        }
        [[fallthrough]];
    case SegHold:
        e.segment = SegDecay;
        e.samplesLeft = toSamples(p.decay, rate);
        e.level = 1;
        if (e.samplesLeft > 0) {
            if (volume) {
                const float perSample = -9.226f / float(e.samplesLeft);
                e.flags |= 1;
                e.slope = std::exp(perSample);
                if (p.sustain > 0)
                    e.samplesLeft = toSamples(std::log(p.sustain) / perSample / rate, rate);
            } else {
                e.slope = -1.0f / float(e.samplesLeft);
                e.samplesLeft = toSamples(p.decay * (1 - p.sustain), rate);
            }
            if (e.samplesLeft > 0)
                return;
        }
        [[fallthrough]];
    case SegDecay:
        e.segment = SegSustain;
        e.level = p.sustain;
        e.slope = 0;
        e.samplesLeft = kSustainLength;
        return;
    case SegSustain:
        e.segment = SegRelease;
        e.samplesLeft = toSamples(p.release <= 0 ? 0.01 : p.release, rate);
        if (e.samplesLeft > 0) {
            if (volume) {
                e.flags |= 1;
                e.slope = std::exp(-9.226f / float(e.samplesLeft));
            } else {
                e.slope = -e.level / float(e.samplesLeft);
            }
            return;
        }
        [[fallthrough]];
    default:
        e.segment = SegDone;
        e.level = 0;
        e.slope = 0;
        e.samplesLeft = kDoneLength;
        return;
    }
}

void synthEnvelopeSetup(SynthEnvelope& e, const SoundFontRegion::Envelope& parameters, int key, int velocity, bool isVolume,
                        float rate) {
    e.parameters = parameters;
    SoundFontRegion::Envelope& p = e.parameters;
    if (p.keyToHold != 0) {
        p.hold = p.keyToHold * float(60 - key) + p.hold;
        p.hold = p.hold < -10000 ? 0.0f : float(synthTimecentsToSeconds(p.hold));
    }
    if (p.keyToDecay != 0) {
        p.decay = p.keyToDecay * float(60 - key) + p.decay;
        p.decay = p.decay < -10000 ? 0.0f : float(synthTimecentsToSeconds(p.decay));
    }
    e.velocity = int16_t(velocity);
    e.flags = isVolume ? 2 : 0;
    synthEnvelopeNext(e, SegNone, rate);
}

void synthCalcPitch(const SoundFontSynth* synth, SynthVoice& voice, float shift) {
    const SoundFontRegion& r = *voice.region;
    const double note = voice.key + r.transpose + r.tune / 100.0;
    double pitch = r.pitchKeyCenter + (note - r.pitchKeyCenter) * (r.keyTracking / 100.0);
    if (shift != 0)
        pitch += shift;
    voice.pitchInputCents = pitch * 100.0;
    voice.pitchOutputFactor = r.sampleRate / (synthTimecentsToSeconds(r.pitchKeyCenter * 100.0) * synth->outputRate);
}

int synthNoteOn(SoundFontSynth* synth, int presetIndex, int key, float velocity) {
    if (synth == nullptr || presetIndex < 0 || presetIndex >= int(synth->presets.size()))
        return 1;
    if (velocity <= 0) {
        synthPresetNoteOff(synth, presetIndex, key);
        return 1;
    }
    const int midiVelocity = int(velocity * 127);
    const std::vector<SoundFontRegion>& regions = synth->presets[size_t(presetIndex)].regions;
    auto plays = [&](const SoundFontRegion& region) {
        return key >= region.keyLow && key <= region.keyHigh && midiVelocity >= region.velocityLow &&
               midiVelocity <= region.velocityHigh;
    };
    // A note starts all its regions or none: a stereo pair never sounds on one side only.
    int needed = 0;
    for (const SoundFontRegion& region : regions)
        needed += plays(region);
    if (needed > availableVoices(synth))
        return 0;
    const uint32_t stamp = synth->noteOnCounter++;
    const float rate = synth->outputRate;
    for (const SoundFontRegion& region : regions) {
        if (!plays(region))
            continue;
        SynthVoice* voice = findFreeVoice(synth, presetIndex, region.exclusiveGroup);
        if (voice == nullptr)
            return 0; // not reached: the voices were counted above
        voice->region = &region;
        voice->preset = presetIndex;
        voice->key = key;
        voice->playStamp = stamp;
        voice->heldByPedal = 0;
        voice->channel = 0;
        voice->noteGainDb = synth->globalGainDb - region.attenuation - synthGainToDecibels(1.0f / velocity);
        if (synth->channels.exists) {
            synthSetupVoice(synth, *voice);
        } else {
            synthCalcPitch(synth, *voice, 0);
            voice->panLeft = std::sqrt(0.5f - region.pan);
            voice->panRight = std::sqrt(0.5f + region.pan);
        }
        voice->samplePosition = region.offset;
        voice->cache = {};
        const bool loops = region.loopMode != 0 && region.loopStart < region.loopEnd;
        voice->loopStart = loops ? region.loopStart : 0;
        voice->loopEnd = loops ? region.loopEnd : 0;
        synthEnvelopeSetup(voice->volumeEnvelope, region.volumeEnvelope, key, midiVelocity, true, rate);
        synthEnvelopeSetup(voice->modEnvelope, region.modEnvelope, key, midiVelocity, false, rate);
        SynthVoice::Lowpass& f = voice->lowpass;
        f.resonanceInverse = 1.0 / std::pow(10.0, region.filterResonance / 10.0 / 20.0);
        f.z1 = f.z2 = 0;
        setupLowpass(f, region.filterCutoff, rate);
        voice->modLfo =
            SynthLfo{toSamples(region.modLfoDelay, rate), 0.0f, float(4 * synthCentsToHertz(region.modLfoFrequency) / rate)};
        voice->vibLfo =
            SynthLfo{toSamples(region.vibLfoDelay, rate), 0.0f, float(4 * synthCentsToHertz(region.vibLfoFrequency) / rate)};
    }
    return 1;
}

void synthPresetNoteOff(SoundFontSynth* synth, int presetIndex, int key) {
    if (synth == nullptr)
        return;
    auto sounds = [&](const SynthVoice& v) {
        return v.preset == presetIndex && v.key == key && !envelopeFinished(v.volumeEnvelope);
    };
    const NoteOffVoices found = findNoteOffVoices(*synth, sounds);
    for (int i = found.first; i != -1 && i <= found.last; ++i) {
        SynthVoice& v = synth->voices[size_t(i)];
        if (v.playStamp == found.stamp && sounds(v))
            synthVoiceEnd(synth, v);
    }
}

void synthVoiceEnd(SoundFontSynth* synth, SynthVoice& voice) {
    synthEnvelopeNext(voice.volumeEnvelope, SegSustain, synth->outputRate);
    synthEnvelopeNext(voice.modEnvelope, SegSustain, synth->outputRate);
    // A sample that loops until release plays on to its end.
    if (voice.region->loopMode == 2)
        voice.loopEnd = voice.loopStart;
}

void synthVoiceEndQuick(SoundFontSynth* synth, SynthVoice& voice) {
    voice.volumeEnvelope.parameters.release = 0;
    voice.modEnvelope.parameters.release = 0;
    synthVoiceEnd(synth, voice);
}

void synthReset(SoundFontSynth* synth) {
    if (synth == nullptr)
        return;
    for (SynthVoice& v : synth->voices)
        if (v.preset != -1 && (v.volumeEnvelope.segment < SegRelease || v.volumeEnvelope.parameters.release != 0))
            synthVoiceEndQuick(synth, v);
    synth->channels.exists = false;
    synth->channels.activeChannel = 0;
    synth->channels.channels.clear();
}

void synthRenderVoice(SoundFontSynth* synth, SynthVoice& voice, float* output, int frames) {
    for (int done = 0; done < frames && voice.preset != -1; done += kBlock) {
        BlockRenderer renderer(synth, std::min(kBlock, frames - done));
        renderer.add(voice);
        renderer.finish(output + 2 * done);
    }
}

void synthRenderVoices(SoundFontSynth* synth, float* output, int frames) {
    if (synth == nullptr)
        return;
    for (int done = 0; done < frames; done += kBlock) {
        BlockRenderer renderer(synth, std::min(kBlock, frames - done));
        for (SynthVoice& v : synth->voices)
            if (v.preset != -1)
                renderer.add(v, output + 2 * done);
        renderer.finish(output + 2 * done);
    }
}

void synthRender(SoundFontSynth* synth, float* output, int frames) {
    for (int i = 0; i < 2 * frames; ++i)
        output[i] = 0;
    synthRenderVoices(synth, output, frames);
}

int synthActiveVoiceCount(const SoundFontSynth* synth) {
    int count = 0;
    if (synth != nullptr)
        for (const SynthVoice& v : synth->voices)
            count += v.preset != -1;
    return count;
}
