// The records of the SoundFont synthesiser: loaded presets and regions, voices and channels.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

// One playable region of a preset, with the preset's and the instrument's generators combined.
// Positions index the sample pool; times are seconds after loading (hold and decay stay in
// timecents when they follow the key).
struct SoundFontRegion {
    int loopMode = 0; // 0 none, 1 continuous, 2 until release
    uint32_t sampleRate = 0;
    uint8_t keyLow = 0, keyHigh = 127, velocityLow = 0, velocityHigh = 127;
    uint32_t exclusiveGroup = 0;
    uint32_t offset = 0, end = 0, loopStart = 0, loopEnd = 0;
    int transpose = 0, tune = 0, pitchKeyCenter = -1, keyTracking = 100;
    float attenuation = 0, pan = 0;
    struct Envelope {
        float delay = 0, attack = 0, hold = 0, decay = 0, sustain = 0, release = 0, keyToHold = 0, keyToDecay = 0;
    } volumeEnvelope, modEnvelope;
    int filterResonance = 0, filterCutoff = 13500;
    int modEnvToPitch = 0, modEnvToFilter = 0, modLfoToFilter = 0, modLfoToVolume = 0;
    float modLfoDelay = 0;
    int modLfoFrequency = 0, modLfoToPitch = 0;
    float vibLfoDelay = 0;
    int vibLfoFrequency = 0, vibLfoToPitch = 0;
};

struct SoundFontPreset {
    char name[20] = {};
    uint16_t preset = 0;
    uint16_t bank = 0;
    std::vector<SoundFontRegion> regions;
};

enum SynthSegment : uint8_t { SegNone, SegDelay, SegAttack, SegHold, SegDecay, SegSustain, SegRelease, SegDone };

struct SynthEnvelope {
    uint8_t segment = SegNone;
    uint8_t flags = 0; // bit 0: the segment is exponential; bit 1: a volume envelope
    int16_t velocity = 0;
    float level = 0, slope = 0;
    int samplesLeft = 0;
    SoundFontRegion::Envelope parameters;
};

struct SynthLfo {
    int samplesUntilStart = 0;
    float level = 0, step = 0;
};

struct SynthVoice {
    int preset = -1; // -1: the voice is free
    int key = 0;
    int channel = 0;
    int heldByPedal = 0;
    const SoundFontRegion* region = nullptr;
    double pitchInputCents = 0, pitchOutputFactor = 0;
    double samplePosition = 0;
    float noteGainDb = 0;
    float panLeft = 0, panRight = 0;
    uint32_t playStamp = 0;
    uint32_t loopStart = 0, loopEnd = 0;
    SynthEnvelope volumeEnvelope, modEnvelope;
    struct Lowpass {
        double resonanceInverse = 0, a0 = 0, a1 = 0, b1 = 0, b2 = 0, z1 = 0, z2 = 0;
        bool active = false;
    } lowpass;
    SynthLfo modLfo, vibLfo;
    // What the renderer last worked out from the fields above, kept while its input stays the same
    // (the powers and tangent of a block cost more than its samples). NaN: nothing kept yet.
    struct RenderCache {
        double pitchCents = std::numeric_limits<double>::quiet_NaN(), pitchSeconds = 0; // 2^(cents/1200)
        float gainDb = std::numeric_limits<float>::quiet_NaN(), gain = 0;               // decibels as a factor
        double cutoffCents = std::numeric_limits<double>::quiet_NaN();                  // the lowpass set-up's,
        float cutoffRate = 0;                                                           // at this output rate
        struct Power {                                                                  // slope^frames of an
            float slope = std::numeric_limits<float>::quiet_NaN(), power = 0;           // exponential segment
            int frames = 0;
        } volumePower, modPower;
    } cache;
};

struct SynthChannel {
    uint16_t presetIndex = 0;
    uint16_t bank = 0; // bit 15 while only a bank-select MSB has come
    uint16_t pitchWheel = 8192;
    uint16_t midiPan = 8192;
    uint16_t midiVolume = 16383;
    uint16_t midiExpression = 16383;
    uint16_t parameter = 0xFFFF; // registered parameter, 0xFFFF none
    uint16_t dataEntry = 0;      // bits 0-13 data entry, bit 14 the sustain pedal
    float panOffset = 0;
    float gainDb = 0;
    float pitchRange = 2;
    float tuning = 0;
};

// Channel state of a synthesiser. `exists` is false until a channel is first used and again after
// a reset; the channels keep their reserved memory so the audio thread never allocates.
struct SynthChannels {
    bool exists = false;
    int activeChannel = 0;
    std::vector<SynthChannel> channels;
};

// A loaded soundfont with its voices and channels.
struct SoundFontSynth {
    std::vector<SoundFontPreset> presets; // sorted by bank, then preset number, then file order
    std::vector<float> samples;           // the sample pool, with guard samples after its end
    uint32_t sampleCount = 0;             // samples of the file, without the guard
    std::vector<SynthVoice> voices;       // grows by 4 inside reserved memory, never shrinks
    SynthChannels channels;
    uint32_t noteOnCounter = 0;
    float outputRate = 44100;
    float globalGainDb = 0;
};

// Voices and channels reserved when a soundfont is loaded: a note-on beyond the voice limit is
// dropped rather than allocating on the audio thread. Songs with the large General MIDI
// soundfonts hold some 250 voices at their busiest.
constexpr int kSynthMaxVoices = 512;
constexpr int kSynthMaxChannels = 16;
