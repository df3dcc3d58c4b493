// Voices of the SoundFont synthesiser: note-on, release, envelopes, LFOs and rendering.
#pragma once
#include "audio/synthRecords.h"

#include <cstddef>
#include <cstdint>

// Starts one voice per matching region of the preset; 1, or 0 (and no voice started) when the
// free and reserved voices are too few for all of them.
// Velocity 0..1; 0 releases the note.
int synthNoteOn(SoundFontSynth* synth, int presetIndex, int key, float velocity);
// Releases the oldest sounding note of that preset and key.
void synthPresetNoteOff(SoundFontSynth* synth, int presetIndex, int key);
// The voices a note-off is for: of those that `sounds`, the ones started first (the lowest play
// stamp; the voices of one note-on share it), all within first..last; first is -1 when none sounds.
struct NoteOffVoices {
    int first = -1, last = -1;
    uint32_t stamp = 0;
};
template <class Sounds> NoteOffVoices findNoteOffVoices(const SoundFontSynth& synth, Sounds sounds) {
    NoteOffVoices found;
    for (int i = 0; i < int(synth.voices.size()); ++i) {
        const SynthVoice& v = synth.voices[size_t(i)];
        if (!sounds(v))
            continue;
        if (found.first == -1 || v.playStamp < found.stamp) {
            found.first = found.last = i;
            found.stamp = v.playStamp;
        } else if (v.playStamp == found.stamp) {
            found.last = i;
        }
    }
    return found;
}
// Puts a voice into its release.
void synthVoiceEnd(SoundFontSynth* synth, SynthVoice& voice);
// Releases a voice in 0.01 s.
void synthVoiceEndQuick(SoundFontSynth* synth, SynthVoice& voice);
// Quick end of every sounding voice; the channels are dropped.
void synthReset(SoundFontSynth* synth);
// Sets a voice's pitch from its key and region, shifted by semitones.
void synthCalcPitch(const SoundFontSynth* synth, SynthVoice& voice, float shiftSemitones);
// The envelope machine: set-up at note-on, and the move to the segment after `fromSegment`.
void synthEnvelopeSetup(SynthEnvelope& envelope, const SoundFontRegion::Envelope& parameters, int key, int velocity,
                        bool isVolume, float outputRate);
void synthEnvelopeNext(SynthEnvelope& envelope, int fromSegment, float outputRate);
// Adds `frames` stereo frames of the voice into the interleaved output; frees it at its end.
void synthRenderVoice(SoundFontSynth* synth, SynthVoice& voice, float* output, int frames);
// Adds `frames` stereo frames of every voice in use into the interleaved output, in voice order.
void synthRenderVoices(SoundFontSynth* synth, float* output, int frames);
// Clears the output and renders every voice in use into it (offline rendering).
void synthRender(SoundFontSynth* synth, float* output, int frames);
// Number of voices in use.
int synthActiveVoiceCount(const SoundFontSynth* synth);

// Unit conversions of the synthesiser.
double synthCentsToHertz(double cents);
double synthTimecentsToSeconds(double timecents);
float synthDecibelsToGain(float decibels);
float synthGainToDecibels(float gain);
