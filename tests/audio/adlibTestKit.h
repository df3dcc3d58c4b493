// Shared steps of the AdLib tests: start a song the way a music request does, render the output,
// record the register traffic with the sample it falls on, measure a pitch with sox.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "audio/adlibDriver.h"
#include "audio/adlibOutput.h"
#include "audio/audio.h"
#include "audio/oplChip.h"

struct RegisterWrite {
    uint64_t sample; // output sample (since the recording began) before which the write lands
    int reg;
    int value;
    bool operator==(const RegisterWrite&) const = default;
};

// Records every register write while it lives.
class RegisterLog {
public:
    RegisterLog();
    ~RegisterLog();
    std::vector<RegisterWrite> writes;
    // Writes to one register, in order.
    std::vector<RegisterWrite> to(int reg) const;
    // (register, value) pairs only.
    std::vector<std::pair<int, int>> pairs() const;
    // Samples rendered since the recording began.
    uint64_t samplesSinceStart() const { return (adlibRenderedBytes - startByte) / 2; }

private:
    uint64_t startByte;
    int pendingRegister = -1;
};

// Renders until a tick has just run, so that the next tick falls 750 samples ahead.
void alignToTick();
// Stops the music, starts the driver afresh, then load, reset and start at volume 127.
int startSong(const std::vector<uint8_t>& song);
// Renders `samples` samples through the output, in one request.
std::vector<int16_t> renderSamples(size_t samples);
// sox's rough frequency of 16-bit samples at 44100 Hz (-1 when sox did not answer).
int soxFrequency(const std::vector<int16_t>& samples);
// Frequency from the rising zero crossings at 44100 Hz, to a fraction of a hertz.
double crossingFrequency(const std::vector<int16_t>& samples);
// One channel holding a note of semitone 9 at octave 4 for 2000 ticks.
std::vector<uint8_t> heldNoteSong();
