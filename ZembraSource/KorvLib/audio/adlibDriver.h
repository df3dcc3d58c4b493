// The AdLib music driver's own records: song, channels, voice shadows and the driver calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/adlibTables.h"
#include "audio/audio.h"

// Channel flags.
constexpr uint16_t adlibRestartFlag = 0x02; // restart from the top of the list at the next step
constexpr uint16_t adlibStoppedFlag = 0x40; // not stepped; keyed off by the next update

// Control flags (call 5); callers pass one per call.
constexpr int32_t adlibControlQuery = 0x10;
constexpr int32_t adlibControlStop = 0x40;
constexpr int32_t adlibControlStart = 0x80;
constexpr int32_t adlibControlFade = 0x8000;

// Song header: channel list offsets at 8, instrument table offset at 52, rhythm bits at 60,
// melodic flag at 61.
constexpr size_t adlibSongHeaderSize = 62;
constexpr size_t adlibInstrumentSize = 13;
constexpr uint32_t adlibChipClock = 3579545;
// Operator block inside an instrument: bytes 1-6 modulator, 7-12 carrier.
enum AdlibBlockByte { adlibBlockLevel, adlibBlock20, adlibBlockC0, adlibBlockE0, adlibBlock60, adlibBlock80 };

// The argument of call 5.
struct AdlibControlRecord {
    int32_t value = 0;
    int32_t spare = 0; // not read
    int32_t flags = 0;
};

constexpr int64_t adlibNoList = -1;

struct AdlibChannel {
    uint16_t number = 0;
    uint16_t flags = adlibStoppedFlag;
    int64_t listStart = adlibNoList;    // offset of the event list in the song
    int64_t currentEvent = adlibNoList; // offset of the next event
    int16_t countdown = 0;              // ticks until the next step
    uint16_t stepLength = 0;
    uint8_t instrument = 0;
    uint16_t note = 0;     // bit 15: written to the chip
    uint8_t finePitch = 0; // 1/25 semitone steps
    uint16_t noteCounter = 0;
    uint8_t fadeTarget = 0;  // stored, not applied
    uint8_t volume = 0;      // 0..127
    uint8_t attenuation = 0; // subtracted from the volume for the carrier
};

// What was last written to the chip for one channel, so that an update writes only changes.
struct AdlibVoiceShadow {
    uint16_t note = 0xFFFF;
    uint16_t stopped = adlibStoppedFlag;
    uint8_t instrument = 0xFF;
    uint8_t level = 0xFF;
    uint8_t finePitch = 0x9C;
    uint16_t validity = 0xFFFF;
};

// Driver state, guarded by adlibMutex.
extern AdlibChannel adlibChannels[adlibChannelCount];
extern AdlibVoiceShadow adlibVoiceShadows[adlibChannelCount];
extern const AdlibOperatorPair* adlibOperatorTable;
extern uint8_t adlibRhythmRegister; // last value written to 0xBD
extern uint8_t adlibMelodicFlag;
extern std::vector<uint8_t> adlibSongBytes; // the driver's copy of the loaded song
extern bool adlibRunning;
extern std::recursive_mutex adlibMutex;

// The driver calls, without the lock (adlibCall takes it).
int adlibTick();
int adlibInit(unsigned sampleRate); // makes the chip at the engine's rate
int adlibReset();
int adlibLoadSong(const AdlibSong* song);
int adlibControlHandler(const AdlibControlRecord* control);
