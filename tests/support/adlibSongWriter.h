// Writes AdLib songs for tests: the header, an instrument table and one event list per channel.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One operator's six bytes, in song order: level (63 loudest), 0x20, 0xC0, 0xE0, 0x60, 0x80.
using AdlibOperatorBytes = std::array<uint8_t, 6>;

struct AdlibSongInstrument {
    AdlibOperatorBytes modulator{};
    AdlibOperatorBytes carrier{};
};

// A held sine of multiplier 1 from the carrier alone (silent modulator): the pitch is the note's.
AdlibSongInstrument sineInstrument();

class AdlibSongWriter {
public:
    // Nine melodic channels (true) or six and the five drums (false).
    void setMelodic(bool melodic) { melodicFlag = melodic ? 1 : 0; }
    // Bits 6 and 7 of register 0xBD.
    void setDepthBits(uint8_t bits) { depthBits = bits; }
    int addInstrument(const AdlibSongInstrument& instrument);

    // Events of channel `ch`; `last` marks the last event of a step.
    void step(int ch, uint16_t length, bool last = false);
    void note(int ch, int semitone, int octave, bool last = true);
    void rest(int ch, int semitone, int octave, bool last = true); // a note with no key-on
    void instrument(int ch, uint8_t index, bool last = false);
    void attenuation(int ch, uint8_t value, bool last = false);
    void finePitch(int ch, uint8_t value, bool last = false);
    void end(int ch);
    void event(int ch, uint8_t code, uint8_t argument, bool last);
    void raw(int ch, const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> bytes() const;

private:
    uint8_t melodicFlag = 1;
    uint8_t depthBits = 0;
    std::vector<AdlibSongInstrument> instruments;
    std::array<std::vector<uint8_t>, 11> lists;
};
