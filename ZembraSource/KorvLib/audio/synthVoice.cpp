#include "audio/synthVoice.h"

#include <cmath>

#include "audio/synthChannel.h"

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

bool envelopeFinished(const SynthEnvelope& e) {
    return e.segment >= SegRelease;
}

void advanceEnvelope(SynthEnvelope& e, int n, float rate) {
    if (e.slope != 0) {
        if (e.flags & 1)
            e.level *= std::pow(e.slope, float(n));
        else
            e.level += e.slope * float(n);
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

} // namespace

double synthCentsToHertz(double cents) {
    return 8.176 * std::pow(2.0, cents / 1200.0);
}

double synthTimecentsToSeconds(double timecents) {
    return std::pow(2.0, timecents / 1200.0);
}

float synthDecibelsToGain(float decibels) {
    return decibels > -100.0f ? std::pow(10.0f, decibels * 0.05f) : 0.0f;
}

float synthGainToDecibels(float gain) {
    return gain > 0.00001f ? 20.0f * std::log10(gain) : -100.0f;
}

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

void synthEnvelopeSetup(SynthEnvelope& e, const SoundFontRegion::Envelope& parameters, int key, int velocity,
                        bool isVolume, float rate) {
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
        const bool loops = region.loopMode != 0 && region.loopStart < region.loopEnd;
        voice->loopStart = loops ? region.loopStart : 0;
        voice->loopEnd = loops ? region.loopEnd : 0;
        synthEnvelopeSetup(voice->volumeEnvelope, region.volumeEnvelope, key, midiVelocity, true, rate);
        synthEnvelopeSetup(voice->modEnvelope, region.modEnvelope, key, midiVelocity, false, rate);
        SynthVoice::Lowpass& f = voice->lowpass;
        f.resonanceInverse = 1.0 / std::pow(10.0, region.filterResonance / 10.0 / 20.0);
        f.z1 = f.z2 = 0;
        setupLowpass(f, region.filterCutoff, rate);
        voice->modLfo = SynthLfo{toSamples(region.modLfoDelay, rate), 0.0f,
                                 float(4 * synthCentsToHertz(region.modLfoFrequency) / rate)};
        voice->vibLfo = SynthLfo{toSamples(region.vibLfoDelay, rate), 0.0f,
                                 float(4 * synthCentsToHertz(region.vibLfoFrequency) / rate)};
    }
    return 1;
}

void synthPresetNoteOff(SoundFontSynth* synth, int presetIndex, int key) {
    if (synth == nullptr)
        return;
    int first = -1, last = -1;
    uint32_t stamp = 0;
    for (int i = 0; i < int(synth->voices.size()); ++i) {
        const SynthVoice& v = synth->voices[size_t(i)];
        if (v.preset != presetIndex || v.key != key || envelopeFinished(v.volumeEnvelope))
            continue;
        if (first == -1 || v.playStamp < stamp) {
            first = last = i;
            stamp = v.playStamp;
        } else if (v.playStamp == stamp) {
            last = i;
        }
    }
    for (int i = first; i != -1 && i <= last; ++i) {
        SynthVoice& v = synth->voices[size_t(i)];
        if (v.playStamp == stamp && v.preset == presetIndex && v.key == key && !envelopeFinished(v.volumeEnvelope))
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
    const SoundFontRegion& r = *voice.region;
    const float rate = synth->outputRate;
    const float* pool = synth->samples.data();
    const bool modEnvOn = r.modEnvToPitch != 0 || r.modEnvToFilter != 0;
    const bool modLfoOn = voice.modLfo.step != 0 && (r.modLfoToPitch != 0 || r.modLfoToFilter != 0 || r.modLfoToVolume != 0);
    const bool vibLfoOn = voice.vibLfo.step != 0 && r.vibLfoToPitch != 0;
    const bool dynamicFilter = (modLfoOn && r.modLfoToFilter != 0) || (modEnvOn && r.modEnvToFilter != 0);
    const bool dynamicPitch = (modLfoOn && r.modLfoToPitch != 0) || vibLfoOn || (modEnvOn && r.modEnvToPitch != 0);
    const bool dynamicGain = modLfoOn && r.modLfoToVolume != 0;

    const double end = r.end;
    const bool loops = voice.loopStart < voice.loopEnd;
    const uint32_t loopStart = voice.loopStart, loopEnd = voice.loopEnd;
    const double loopLength = double(loopEnd) - loopStart + 1;
    double position = voice.samplePosition;
    SynthVoice::Lowpass& f = voice.lowpass;
    double z1 = f.z1, z2 = f.z2;
    double step = synthTimecentsToSeconds(voice.pitchInputCents) * voice.pitchOutputFactor;
    float noteGain = dynamicGain ? 0.0f : synthDecibelsToGain(voice.noteGainDb);

    while (frames > 0) {
        const int n = frames < kBlock ? frames : kBlock;
        if (dynamicFilter)
            setupLowpass(f, r.filterCutoff + voice.modLfo.level * r.modLfoToFilter + voice.modEnvelope.level * r.modEnvToFilter,
                         rate);
        if (dynamicPitch)
            step = synthTimecentsToSeconds(voice.pitchInputCents + voice.modLfo.level * r.modLfoToPitch +
                                           voice.vibLfo.level * r.vibLfoToPitch +
                                           voice.modEnvelope.level * r.modEnvToPitch) *
                   voice.pitchOutputFactor;
        if (dynamicGain)
            noteGain = synthDecibelsToGain(voice.noteGainDb + voice.modLfo.level * r.modLfoToVolume * 0.1f);
        const float gain = noteGain * voice.volumeEnvelope.level;
        advanceEnvelope(voice.volumeEnvelope, n, rate);
        if (modEnvOn)
            advanceEnvelope(voice.modEnvelope, n, rate);
        if (modLfoOn)
            advanceLfo(voice.modLfo, n);
        if (vibLfoOn)
            advanceLfo(voice.vibLfo, n);

        const float left = gain * voice.panLeft, right = gain * voice.panRight;
        float* out = output;
        int i = 0;
        if (f.active) {
            const double a0 = f.a0, a1 = f.a1, b1 = f.b1, b2 = f.b2;
            for (; i < n && position < end; ++i) {
                const uint32_t at = uint32_t(position);
                const uint32_t next = loops && at >= loopEnd ? loopStart : at + 1;
                const double fraction = position - at;
                const double in = pool[at] + (pool[next] - pool[at]) * fraction;
                const double value = in * a0 + z1;
                z1 = in * a1 + z2 - b1 * value;
                z2 = in * a0 - b2 * value;
                out[0] += float(value) * left;
                out[1] += float(value) * right;
                out += 2;
                position += step;
                if (loops && position >= loopEnd + 1.0) {
                    position -= loopLength;
                    if (position >= loopEnd + 1.0)
                        position = loopStart + std::fmod(position - loopStart, loopLength);
                }
            }
        } else {
            for (; i < n && position < end; ++i) {
                const uint32_t at = uint32_t(position);
                const uint32_t next = loops && at >= loopEnd ? loopStart : at + 1;
                const float fraction = float(position - at);
                const float value = pool[at] + (pool[next] - pool[at]) * fraction;
                out[0] += value * left;
                out[1] += value * right;
                out += 2;
                position += step;
                if (loops && position >= loopEnd + 1.0) {
                    position -= loopLength;
                    if (position >= loopEnd + 1.0)
                        position = loopStart + std::fmod(position - loopStart, loopLength);
                }
            }
        }
        output += 2 * n;
        frames -= n;
        if (!(position < end) || voice.volumeEnvelope.segment == SegDone) {
            voice.preset = -1;
            return;
        }
    }
    voice.samplePosition = position;
    f.z1 = z1;
    f.z2 = z2;
}

void synthRender(SoundFontSynth* synth, float* output, int frames) {
    for (int i = 0; i < 2 * frames; ++i)
        output[i] = 0;
    if (synth == nullptr)
        return;
    for (SynthVoice& v : synth->voices)
        if (v.preset != -1)
            synthRenderVoice(synth, v, output, frames);
}

int synthActiveVoiceCount(const SoundFontSynth* synth) {
    int count = 0;
    if (synth != nullptr)
        for (const SynthVoice& v : synth->voices)
            count += v.preset != -1;
    return count;
}
