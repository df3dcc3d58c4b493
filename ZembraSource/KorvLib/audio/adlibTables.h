// Fixed tables of the AdLib driver: operator pairs, feedback channels, drum key bits, F-numbers.
#pragma once
#include <cstdint>

constexpr int adlibChannelCount = 11;
constexpr uint8_t adlibNoOperator = 0xFF;

struct AdlibOperatorPair {
    uint8_t modulator;
    uint8_t carrier; // adlibNoOperator for the single-operator drums
};

// Chip operators of each driver channel, nine melodic channels or six plus the five drums.
extern const AdlibOperatorPair adlibMelodicOperators[adlibChannelCount];
extern const AdlibOperatorPair adlibRhythmOperators[adlibChannelCount];

// Operators in the order the reset silences them.
constexpr int adlibOperatorCount = 18;
extern const uint8_t adlibResetOperatorOrder[adlibOperatorCount];

// Chip channel whose feedback/connection register (0xC0 + channel) an operator's block sets;
// 0xFF for carriers. Indexed by operator offset 0..21.
constexpr int adlibOperatorSlots = 22;
extern const uint8_t adlibFeedbackChannel[adlibOperatorSlots];

// Key bit of each rhythm channel in register 0xBD (channels 6 to 10; 0 for melodic ones).
extern const uint8_t adlibDrumKeyBit[adlibChannelCount];

// F-numbers of one octave in steps of 1/25 semitone: entry 25 x semitone + fine pitch.
constexpr int adlibFrequencySteps = 25;
constexpr int adlibFrequencyCount = 300;
extern const uint16_t adlibFrequencyTable[adlibFrequencyCount];
