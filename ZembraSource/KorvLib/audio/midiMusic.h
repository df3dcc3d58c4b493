// The main game's MIDI music: songs fed to the SoundFont synthesiser and rendered on the music bus,
// with the choice of soundfont.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "audio/midiFile.h"
#include "audio/synthRecords.h"
#include "mixer/mixer.h"

// The song being played and the synthesiser playing it; shared by the game thread and the mixing
// thread under midiMutex.
struct MidiPlayer {
    SoundFontSynth* synth = nullptr; // owned; null until the first song or soundfont choice
    MidiMessage* song = nullptr;     // owned, one allocation; null when none
    MidiMessage* current = nullptr;  // the next message to dispatch; null when the song is over
    double position = 0;             // milliseconds from the song's start
    bool repeat = false;
    bool playing = false;
    bool voiceLimitLogged = false; // the song has dropped a note for want of voices and said so
};

extern std::mutex midiMutex;
extern MidiPlayer midiPlayer;

// The music source: stereo at the engine's rate, rendering whatever the player plays.
class MidiSource : public mixer::AudioSource {
public:
    MidiSource();
    ~MidiSource() override;
    mixer::AudioSourceInstance* createInstance() override;
};

class MidiInstance : public mixer::AudioSourceInstance {
public:
    MidiInstance();
    unsigned getAudio(float* buffer, unsigned frames, unsigned stride) override;
    bool hasEnded() override { return false; }

private:
    std::vector<float> interleaved; // reserved once: the mixing thread never allocates
};

extern MidiSource* midiSource;
extern mixer::Handle midiSourceHandle;

// The default soundfont, looked for next to the program.
constexpr const char* kDefaultSoundFontName = "VeskGM6mb.sf2";
constexpr const char* kSoundFontFolder = "SoundFonts";

// Loads a soundfont of the "SoundFonts" folder, or the default one for an empty name; logs either way.
SoundFontSynth* openSoundFont(const std::string& name);
// A soundfont name from the options, or "" (the default) with a log line when it is not plain.
std::string checkedSoundFontName(const std::string& name);
// Whether a name taken from the options is a plain file name (no folders, not "." or "..").
bool isPlainFileName(const std::string& name);
// Sends one message to a synthesiser as the player does; false when it was a note that found too
// few voices and was dropped.
bool dispatchMidiMessage(SoundFontSynth* synth, const MidiMessage& message);
// Quick end of every voice, then program 0 on every channel (channel 9 drums). midiMutex held.
void resetMidiSynth(SoundFontSynth* synth);
// Puts a new synthesiser in place, keeping the song's position, programs and controllers.
void swapMidiSynth(SoundFontSynth* synth);
// Advances a player by `frames` frames at `rate` and renders them as interleaved stereo, in blocks
// of 64 frames with the messages due dispatched at each block's start. midiMutex held.
void renderMidiPlayer(MidiPlayer& player, float* interleaved, int frames, float rate);
