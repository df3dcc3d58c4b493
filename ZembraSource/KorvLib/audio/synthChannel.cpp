/*
 * Turns MIDI channel events into per-channel state and carries each change over to the voices
 * already sounding. Controllers gather 14-bit values in the channel record, which the setters turn
 * into gain, pan, pitch range and tuning, then apply to the voices in use on that channel. New
 * voices take the same state through synthSetupVoice, so both paths must agree on what a voice
 * carries. A note-on uses a channel record that an earlier call, such as a program change, has
 * already made.
 */
#include "audio/synthChannel.h"
#include "audio/audio.h"

#include <cmath>

#include "audio/soundFont.h"
#include "audio/synthVoice.h"
#include "audio/synthRecords.h"

namespace {

// Matches no case in applyDataEntry, so data entry does nothing while it is set.
constexpr uint16_t kNoParameter = 0xFFFF;
// Shares dataEntry with the 14 data bits, so writes to either part must mask the other in.
constexpr uint16_t kPedalBit = 0x4000;

// The centre is handled apart because the formula misses zero there: 8192 / 16383 is slightly over
// one half. With range 2 and tuning 0, wheel 0 gives -2 semitones and 16383 gives +2.
float pitchShift(const SynthChannel& c) {
    if (c.pitchWheel == 8192)
        return c.tuning;
    return c.pitchWheel / 16383.0f * c.pitchRange * 2 - c.pitchRange + c.tuning;
}

// The squares of the two factors add up to 1, so loudness holds steady across the pan: q = 0 gives
// about 0.707 on both sides. The outer branches also keep the square roots away from negative
// numbers.
void panFactors(SynthVoice& v, float q) {
    if (q <= -0.5f) {
        v.panLeft = 1;
        v.panRight = 0;
    } else if (q >= 0.5f) {
        v.panLeft = 0;
        v.panRight = 1;
    } else {
        v.panLeft = std::sqrt(0.5f - q);
        v.panRight = std::sqrt(0.5f + q);
    }
}

// A free voice may still hold an old channel number, so preset is tested too.
bool inUse(const SynthVoice& v, int channel) { return v.preset != -1 && v.channel == channel; }

void applyVolume(SoundFontSynth* synth, int channel, const SynthChannel& c) {
    const float v = c.midiVolume / 16383.0f * c.midiExpression / 16383.0f;
    synthSetVolume(synth, channel, v * v * v);
}

void applyDataEntry(SoundFontSynth* synth, int channel, SynthChannel& c, int controller, int value) {
    const int data = c.dataEntry & 0x3FFF;
    switch (c.parameter) {
    // The upper seven bits are semitones and the lower seven are cents: 2 and 50 give 2.5.
    case 0: synthSetPitchRange(synth, channel, float(data >> 7) + 0.01f * float(data & 0x7F)); break;
    // Replaces the fraction and keeps the tuning cut to whole semitones: tuning 3.25 with data
    // 12288 becomes 3.5.
    case 1: synthSetTuning(synth, channel, float(int(c.tuning)) + (float(data) - 8192.0f) / 8192.0f); break;
    // Coarse tuning comes from controller 6 alone, with 64 as zero; the fraction stays, so tuning
    // 0.25 with value 67 becomes 3.25.
    case 2:
        if (controller == 6)
            synthSetTuning(synth, channel, float(value - 64) + (c.tuning - float(int(c.tuning))));
        break;
    default: break;
    }
}

} // namespace

SynthChannel* synthChannel(SoundFontSynth* synth, int channel) {
    if (synth == nullptr || channel < 0 || channel >= kSynthMaxChannels)
        return nullptr;
    SynthChannels& block = synth->channels;
    if (!block.exists) {
        block.exists = true;
        block.activeChannel = 0;
        // Drops records from before a reset but keeps their capacity, so the resize below makes
        // channels with default values.
        block.channels.clear();
    }
    // The channels' memory is reserved at load, so this never allocates.
    if (int(block.channels.size()) <= channel)
        block.channels.resize(size_t(channel) + 1);
    return &block.channels[size_t(channel)];
}

int synthSetProgram(SoundFontSynth* synth, int channel, int program, bool drums) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr)
        return 0;
    // Strips the marker that controller 0 sets in bit 15, leaving a plain bank number.
    const int bank = c->bank & 0x7FFF;
    int found = -1;
    // Drums try bank 128 combined with the channel's bank, then bank 128 itself, then its program
    // 0, before falling through to the melodic search.
    if (drums) {
        found = synthFindPreset(synth, 128 | bank, program);
        if (found < 0)
            found = synthFindPreset(synth, 128, program);
        if (found < 0)
            found = synthFindPreset(synth, 128, 0);
    }
    if (found < 0)
        found = synthFindPreset(synth, bank, program);
    if (found < 0)
        found = synthFindPreset(synth, 0, program);
    if (found < 0)
        return 0;
    c->presetIndex = uint16_t(found);
    return 1;
}

void synthControl(SoundFontSynth* synth, int channel, int controller, int value) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr)
        return;
    value &= 0x7F;
    switch (controller) {
    case 0: c->bank = uint16_t(0x8000 | value); break;
    // After controller 0 the two halves combine: 1 then 3 gives 1 * 128 + 3 = 131. Without the
    // marker the value alone is the bank.
    case 32: c->bank = (c->bank & 0x8000) ? uint16_t(((c->bank & 0x7F) << 7) + value) : uint16_t(value); break;
    case 7:
        c->midiVolume = uint16_t((c->midiVolume & 0x7F) | value << 7);
        applyVolume(synth, channel, *c);
        break;
    case 39:
        c->midiVolume = uint16_t((c->midiVolume & 0x3F80) | value);
        applyVolume(synth, channel, *c);
        break;
    case 11:
        c->midiExpression = uint16_t((c->midiExpression & 0x7F) | value << 7);
        applyVolume(synth, channel, *c);
        break;
    case 43:
        c->midiExpression = uint16_t((c->midiExpression & 0x3F80) | value);
        applyVolume(synth, channel, *c);
        break;
    case 10:
        c->midiPan = uint16_t((c->midiPan & 0x7F) | value << 7);
        synthSetPan(synth, channel, c->midiPan / 16383.0f);
        break;
    case 42:
        c->midiPan = uint16_t((c->midiPan & 0x3F80) | value);
        synthSetPan(synth, channel, c->midiPan / 16383.0f);
        break;
    case 6:
        c->dataEntry = uint16_t((c->dataEntry & (kPedalBit | 0x7F)) | value << 7);
        applyDataEntry(synth, channel, *c, controller, value);
        break;
    case 38:
        c->dataEntry = uint16_t((c->dataEntry & (kPedalBit | 0x3F80)) | value);
        applyDataEntry(synth, channel, *c, controller, value);
        break;
    // An unset parameter counts as 0 here, so its one bits don't leak into the half not yet sent.
    // Sending 127 for both halves gives 16383, which applyDataEntry ignores.
    case 101: c->parameter = uint16_t(((c->parameter == kNoParameter ? 0 : c->parameter) & 0x7F) | value << 7); break;
    case 100: c->parameter = uint16_t(((c->parameter == kNoParameter ? 0 : c->parameter) & 0x3F80) | value); break;
    case 98:
    case 99: c->parameter = kNoParameter; break;
    case 64: {
        const bool down = value >= 64;
        // A repeated pedal value changes nothing; voices are released just on the change from down
        // to up.
        if (down == ((c->dataEntry & kPedalBit) != 0))
            break;
        c->dataEntry = uint16_t(down ? c->dataEntry | kPedalBit : c->dataEntry & ~kPedalBit);
        if (!down)
            for (SynthVoice& v : synth->voices)
                if (inUse(v, channel) && v.volumeEnvelope.segment < SegRelease && v.heldByPedal)
                    synthVoiceEnd(synth, v);
        break;
    }
    case 120:
        // Unlike controller 123, this also cuts voices already fading out, unless their release
        // time is zero.
        for (SynthVoice& v : synth->voices)
            if (inUse(v, channel) && (v.volumeEnvelope.segment < SegRelease || v.volumeEnvelope.parameters.release != 0))
                synthVoiceEndQuick(synth, v);
        break;
    case 121:
        c->bank = 0;
        c->midiVolume = c->midiExpression = 16383;
        c->midiPan = 8192;
        c->parameter = kNoParameter;
        // The pedal state survives the reset, so notes it holds still end when it comes up.
        c->dataEntry &= kPedalBit;
        synthSetVolume(synth, channel, 1.0f);
        synthSetPan(synth, channel, 0.5f);
        synthSetPitchRange(synth, channel, 2);
        synthSetTuning(synth, channel, 0);
        break;
    case 123:
        for (SynthVoice& v : synth->voices)
            if (inUse(v, channel) && v.volumeEnvelope.segment < SegRelease)
                synthVoiceEnd(synth, v);
        break;
    default: break;
    }
}

void synthNoteOff(SoundFontSynth* synth, int channel, int key) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr)
        return;
    auto sounds = [&](const SynthVoice& v) {
        return inUse(v, channel) && v.key == key && v.volumeEnvelope.segment < SegRelease;
    };
    // Skipping held voices lets a second note-off for the same key reach the next note instead of
    // one already waiting for the pedal.
    const NoteOffVoices found = findNoteOffVoices(*synth, [&](const SynthVoice& v) { return sounds(v) && !v.heldByPedal; });
    const bool pedal = (c->dataEntry & kPedalBit) != 0;
    for (int i = found.first; i != -1 && i <= found.last; ++i) {
        SynthVoice& v = synth->voices[size_t(i)];
        // The range can include voices of other notes; the stamp picks out those started by the
        // one note found.
        if (v.playStamp != found.stamp || !sounds(v))
            continue;
        if (pedal)
            v.heldByPedal = 1;
        else
            synthVoiceEnd(synth, v);
    }
}

int synthChannelNoteOn(SoundFontSynth* synth, int channel, int key, int velocity) {
    if (synth == nullptr || !synth->channels.exists || channel < 0 || channel >= int(synth->channels.channels.size()))
        return 1;
    // Must be set before synthNoteOn, which gets no channel argument; synthSetupVoice reads it
    // from here.
    synth->channels.activeChannel = channel;
    if (velocity == 0) {
        synthNoteOff(synth, channel, key);
        return 1;
    }
    return synthNoteOn(synth, synth->channels.channels[size_t(channel)].presetIndex, key, float(velocity) / 127.0f);
}

void synthPitchWheel(SoundFontSynth* synth, int channel, int wheel) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr || c->pitchWheel == wheel)
        return;
    c->pitchWheel = uint16_t(wheel);
    synthApplyPitch(synth, channel);
}

void synthSetPan(SoundFontSynth* synth, int channel, float pan) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr)
        return;
    for (SynthVoice& v : synth->voices)
        if (inUse(v, channel))
            panFactors(v, v.region->pan + pan - 0.5f);
    c->panOffset = pan - 0.5f;
}

void synthSetVolume(SoundFontSynth* synth, int channel, float gain) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr)
        return;
    const float db = synthGainToDecibels(gain);
    if (db == c->gainDb)
        return;
    // Voices carry their own gain plus the channel's, so just the difference is added: going from
    // -6 to -2 dB adds 4. The old value must stay in gainDb until the loop is done.
    for (SynthVoice& v : synth->voices)
        if (inUse(v, channel))
            v.noteGainDb += db - c->gainDb;
    c->gainDb = db;
}

void synthSetPitchRange(SoundFontSynth* synth, int channel, float semitones) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr || c->pitchRange == semitones)
        return;
    c->pitchRange = semitones;
    // With the wheel centred the range has no effect on pitch.
    if (c->pitchWheel != 8192)
        synthApplyPitch(synth, channel);
}

void synthSetTuning(SoundFontSynth* synth, int channel, float semitones) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr || c->tuning == semitones)
        return;
    c->tuning = semitones;
    synthApplyPitch(synth, channel);
}

void synthApplyPitch(SoundFontSynth* synth, int channel) {
    SynthChannel* c = synthChannel(synth, channel);
    if (c == nullptr)
        return;
    const float shift = pitchShift(*c);
    for (SynthVoice& v : synth->voices)
        if (inUse(v, channel))
            synthCalcPitch(synth, v, shift);
}

// Needs the voice's region and own gain set beforehand, and must run once per voice, as the
// channel gain is added on top.
void synthSetupVoice(SoundFontSynth* synth, SynthVoice& voice) {
    const int active = synth->channels.activeChannel;
    SynthChannel* c = synthChannel(synth, active);
    if (c == nullptr)
        return;
    voice.channel = active;
    voice.noteGainDb += c->gainDb;
    synthCalcPitch(synth, voice, pitchShift(*c));
    panFactors(voice, voice.region->pan + c->panOffset);
}
