// Writes small SoundFont 2 files for the tests: presets and instruments made of zones of
// generators, and samples of 16-bit PCM. Fields can be damaged after building the tables.
#pragma once
#include "audio/audio.h"
#include "audio/soundFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Sf2Gen {
    uint16_t number;
    int16_t amount;
};
// A range generator (key or velocity) from its low and high bytes.
inline Sf2Gen sf2Range(uint16_t number, uint8_t low, uint8_t high) { return {number, int16_t(uint16_t(low | high << 8))}; }

struct Sf2Zone {
    std::vector<Sf2Gen> gens;
};

struct Sf2Preset {
    std::string name;
    uint16_t preset = 0, bank = 0;
    std::vector<Sf2Zone> zones;
};

struct Sf2Instrument {
    std::string name;
    std::vector<Sf2Zone> zones;
};

struct Sf2Sample {
    std::string name;
    std::vector<int16_t> pcm;
    uint32_t loopStart = 0, loopEnd = 0; // relative to the sample's start
    uint32_t rate = 44100;
    uint8_t rootKey = 60;
    int8_t correction = 0;
    uint16_t kind = 1;
};

// A chunk of any id added at the start of a list ("INFO", "sdta", "pdta", or "sfbk" for the file's
// top level), before the list's own chunks; an odd size gets the RIFF pad byte.
struct Sf2ExtraChunk {
    std::string list, id;
    std::vector<uint8_t> body;
};

struct Sf2Builder {
    std::vector<Sf2Preset> presets;
    std::vector<Sf2Instrument> instruments;
    std::vector<Sf2Sample> samples;
    uint16_t versionMajor = 2;
    std::vector<uint8_t> infoName = {'t', 'e', 's', 't', 0, 0}; // the INAM chunk after ifil
    std::vector<Sf2ExtraChunk> extraChunks;
    // Hooks to damage the built tables: raw records of pbag, ibag (generator index per bag) and
    // the bag index of presets and instruments, applied after building.
    std::vector<std::pair<size_t, uint16_t>> pbagGeneratorOverrides, presetBagOverrides;
    bool dropShdr = false;

    std::vector<uint8_t> build() const;
};

// A synthesiser that closes itself when it goes.
struct SynthDeleter {
    void operator()(SoundFontSynth* s) const { synthClose(s); }
};
using SynthPtr = std::unique_ptr<SoundFontSynth, SynthDeleter>;
// The synthesiser of a built font (null when the font is refused).
SynthPtr loadSynth(const Sf2Builder& b);
