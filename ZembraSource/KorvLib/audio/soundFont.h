// SoundFont 2 files read into the synthesiser's presets, regions and sample pool.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/synthRecords.h"

// Where a soundfont's bytes come from: read fills dest with up to count bytes and returns how many
// it read; skip moves forward by count bytes (false when it cannot). totalSize bounds every
// chunk (SIZE_MAX when unknown).
struct SoundFontStream {
    size_t (*read)(void* user, void* dest, size_t count);
    bool (*skip)(void* user, size_t count);
    void* user;
    size_t totalSize;
};

// Loads a soundfont file; null when it cannot be read or is not a usable SoundFont 2 file.
SoundFontSynth* loadSoundFontFile(const std::string& path);
// Loads a soundfont from a stream; null on any failure (nothing is logged here).
SoundFontSynth* loadSoundFont(const SoundFontStream& stream);
// Loads a soundfont held in memory.
SoundFontSynth* loadSoundFontFromMemory(const uint8_t* bytes, size_t size);
// Frees a synthesiser with its presets, samples, voices and channels; null does nothing.
void synthClose(SoundFontSynth* synth);
// Index of the first preset with this bank and preset number in the sorted presets, or -1.
int synthFindPreset(const SoundFontSynth* synth, int bank, int presetNumber);
