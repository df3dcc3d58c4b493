// MIDI channels of the SoundFont synthesiser: programs, controllers, pitch and the sustain pedal.
#pragma once
#include "audio/synthRecords.h"

// The channel's record, made (with the channels before it) on first use; null past 16 channels.
SynthChannel* synthChannel(SoundFontSynth* synth, int channel);
// Picks the channel's preset with the General MIDI drum rules; 0 when none fits (kept as it was).
int synthSetProgram(SoundFontSynth* synth, int channel, int program, bool drums);
// A control change (value 0..127).
void synthControl(SoundFontSynth* synth, int channel, int controller, int value);
// Releases the oldest note of that key on the channel, or holds it while the pedal is down.
void synthNoteOff(SoundFontSynth* synth, int channel, int key);
// Starts a note on the channel with its preset; velocity 0..127, 0 is a note-off. 0 when the note
// found too few voices and was dropped, else 1.
int synthChannelNoteOn(SoundFontSynth* synth, int channel, int key, int velocity);
// Sets the channel's pitch wheel (0..16383) and retunes its voices when it changed.
void synthPitchWheel(SoundFontSynth* synth, int channel, int wheel);
// Pan 0..1, gain factor, pitch-bend range and tuning in semitones, applied to sounding voices.
void synthSetPan(SoundFontSynth* synth, int channel, float pan);
void synthSetVolume(SoundFontSynth* synth, int channel, float gain);
void synthSetPitchRange(SoundFontSynth* synth, int channel, float semitones);
void synthSetTuning(SoundFontSynth* synth, int channel, float semitones);
void synthApplyPitch(SoundFontSynth* synth, int channel);
// Gives a new voice the active channel's gain, pitch and pan.
void synthSetupVoice(SoundFontSynth* synth, SynthVoice& voice);
