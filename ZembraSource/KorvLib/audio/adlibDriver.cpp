// The games' AdLib music driver: one song of up to 11 channels of events, stepped by the tick and
// written to one emulated OPL2 chip, only what changed since the last write.
#include "audio/adlibDriver.h"
#include "audio/audio.h"

#include <algorithm>
#include <cstdio>

#include "audio/oplChip.h"
#include "audio/adlibTables.h"
#include "data/data.h"
#include "platform/platform.h"

AdlibChannel adlibChannels[adlibChannelCount];
AdlibVoiceShadow adlibVoiceShadows[adlibChannelCount];
const AdlibOperatorPair* adlibOperatorTable = adlibMelodicOperators;
uint8_t adlibRhythmRegister = 0xC0;
uint8_t adlibMelodicFlag = 0;
std::vector<uint8_t> adlibSongBytes;
bool adlibRunning = false;
std::recursive_mutex adlibMutex;

namespace {
int64_t instrumentTable = adlibNoList; // offset of the instrument table in the song
bool chipMade = false;
bool reportedBadInstrument = false;
bool reportedBadList = false;

// An instrument that lies outside the song reads as zeros: attack rate 0 and full attenuation,
// that is silence.
const uint8_t silentBlock[6] = {};

void writeRegister(int reg, int value) {
    oplWritePort(0, 0, reg);
    oplWritePort(0, 1, value);
}

void invalidateShadow(AdlibVoiceShadow& v) { v = AdlibVoiceShadow{}; }

// Operator block of an instrument: 0 the modulator's, 1 the carrier's.
const uint8_t* instrumentBlock(uint8_t instrument, int which) {
    size_t start = (size_t)instrumentTable + adlibInstrumentSize * instrument;
    if (instrumentTable < 0 || start + adlibInstrumentSize > adlibSongBytes.size()) {
        if (!reportedBadInstrument) {
            printf("[MUSIC] WARNING: AdLib instrument %d lies outside the song; it stays silent\n", instrument);
            reportedBadInstrument = true;
        }
        return silentBlock;
    }
    return adlibSongBytes.data() + start + 1 + 6 * which;
}

void setInstrument(uint8_t op, const uint8_t* block) {
    if (op >= adlibOperatorSlots)
        return;
    if (adlibFeedbackChannel[op] != 0xFF)
        writeRegister(0xC0 + adlibFeedbackChannel[op], block[adlibBlockC0]);
    writeRegister(0x60 + op, block[adlibBlock60]);
    writeRegister(0x80 + op, block[adlibBlock80]);
    writeRegister(0x20 + op, block[adlibBlock20]);
    writeRegister(0xE0 + op, block[adlibBlockE0]);
}

// Scales the block's output level by volume/127, rounded to nearest, as the chip's attenuation.
void setLevel(uint8_t op, const uint8_t* block, int volume) {
    if (op >= adlibOperatorSlots)
        return;
    int t = block[adlibBlockLevel];
    int level = 63 - (2 * volume * (t & 63) + 127) / 254;
    writeRegister(0x40 + op, (level & 63) | (t & 0xC0));
}

void writeNote(int n, int noteByte, int flags, int pitch) {
    if (n < 0 || n > 8) // the chip has nine channels
        return;
    if (!(pitch & 0x8000))
        writeRegister(0xB0 + n, 0); // key off first, so that the note sounds again
    int index = std::min(adlibFrequencySteps * (noteByte & 15) + (pitch & 255), adlibFrequencyCount - 1);
    int f = adlibFrequencyTable[index];
    int high = (f >> 8 & 3) | (noteByte >> 4 & 7) << 2;
    if (!(noteByte & 0x80) && !(flags & adlibStoppedFlag))
        high |= 0x20;
    writeRegister(0xA0 + n, f & 255);
    writeRegister(0xB0 + n, high);
}

void keyChannel(int n, int noteByte, int flags, int pitch) {
    if (adlibMelodicFlag != 0 || n < 6) {
        writeNote(n, noteByte, flags, pitch);
        return;
    }
    if (n == 6) {
        writeNote(6, noteByte, adlibStoppedFlag, pitch);
    } else if (n == 8 && noteByte < 0x80) {
        writeNote(8, noteByte, adlibStoppedFlag, pitch);
        writeNote(7, ((noteByte & 15) + 7) % 12, adlibStoppedFlag, pitch);
    }
    uint8_t r = adlibRhythmRegister & ~adlibDrumKeyBit[n];
    writeRegister(0xBD, r);
    if (!(flags & adlibStoppedFlag) && !(noteByte & 0x80)) {
        r |= adlibDrumKeyBit[n];
        writeRegister(0xBD, r);
    }
    adlibRhythmRegister = r;
}

void endOfList(AdlibChannel& c) { c.flags |= adlibRestartFlag | adlibStoppedFlag; }

// Runs the events of one step. The end of the list ends the step whatever its last-event bit
// says, and an event that runs past the song counts as the end.
void runEvents(AdlibChannel& c) {
    const std::vector<uint8_t>& s = adlibSongBytes;
    for (;;) {
        if (c.currentEvent < 0 || (size_t)c.currentEvent + 2 > s.size()) {
            if (!reportedBadList) {
                printf("[MUSIC] WARNING: AdLib channel %d runs past the end of its song\n", c.number);
                reportedBadList = true;
            }
            endOfList(c);
            return;
        }
        uint8_t head = s[(size_t)c.currentEvent];
        uint8_t argument = s[(size_t)c.currentEvent + 1];
        c.currentEvent += 2;
        switch (head & 0x7F) {
        case 0: // adlibEventEnd
            endOfList(c);
            return;
        case 1: // adlibEventStep: a 16-bit length, its high byte after the event
            if ((size_t)c.currentEvent + 1 > s.size()) {
                c.currentEvent = (int64_t)s.size();
                continue; // reported and ended above
            }
            c.stepLength = EntryReader(s.data(), s.size()).u16At((size_t)c.currentEvent - 1);
            c.countdown = (int16_t)c.stepLength;
            c.currentEvent += 1;
            break;
        case 2: // adlibEventNote
            c.note = argument;
            c.noteCounter += 1;
            break;
        case 3: // adlibEventInstrument
            c.instrument = argument;
            break;
        case 4: // adlibEventAttenuation
            c.attenuation = argument;
            break;
        case 5: // adlibEventFinePitch
            c.finePitch = argument;
            break;
        default: // 6 to 9 are empty slots; codes beyond the table do nothing either
            break;
        }
        if (head & 0x80)
            return;
    }
}

void stepChannel(AdlibChannel& c) {
    if (c.flags & adlibStoppedFlag)
        return;
    if (c.flags & adlibRestartFlag) {
        c.currentEvent = c.listStart;
        c.flags &= ~adlibRestartFlag;
        c.noteCounter = 0;
    } else {
        c.countdown -= 1;
        if (c.countdown > 0)
            return;
        c.countdown = (int16_t)c.stepLength;
    }
    runEvents(c);
}

void updateChannel(AdlibChannel& c, AdlibVoiceShadow& v) {
    uint16_t stopped = c.flags & adlibStoppedFlag;
    if (stopped != v.stopped) {
        v.stopped = stopped;
        if (stopped) {
            keyChannel(c.number, (c.note | 0x80) & 0xFF, adlibStoppedFlag, c.finePitch);
            invalidateShadow(v);
            return;
        }
    } else if (stopped) {
        return;
    }
    if (v.validity == 0xFFFF) {
        v.validity = 0;
        v.note = 0xFFFF;
        v.instrument = 0xFF;
        v.level = 0xFF;
        v.finePitch = 0x9C;
    }
    const AdlibOperatorPair pair = adlibOperatorTable[c.number];
    if (pair.modulator == adlibNoOperator && pair.carrier == adlibNoOperator)
        return;
    bool hasCarrier = pair.carrier != adlibNoOperator;

    if (c.instrument != v.instrument) {
        v.instrument = c.instrument;
        setInstrument(pair.modulator, instrumentBlock(c.instrument, 0));
        if (hasCarrier)
            setInstrument(pair.carrier, instrumentBlock(c.instrument, 1));
        v.level = 0xFF;
    }

    int level = std::max(0, (int)c.volume - (int)c.attenuation);
    if (level != v.level) {
        v.level = (uint8_t)level;
        setLevel(pair.modulator, instrumentBlock(c.instrument, 0), hasCarrier ? c.volume : level);
        if (hasCarrier)
            setLevel(pair.carrier, instrumentBlock(c.instrument, 1), level);
    }

    int pitch;
    if (c.finePitch != v.finePitch) {
        v.finePitch = c.finePitch;
        pitch = c.finePitch | (c.note == v.note ? 0x8000 : 0); // only the pitch moved: no key-off
    } else {
        if (c.note == v.note)
            return;
        pitch = c.finePitch;
    }
    c.note |= 0x8000;
    v.note = c.note;
    keyChannel(c.number, c.note & 0xFF, c.flags, pitch);
}
} // namespace

int adlibTick() {
    for (int i = 0; i < adlibChannelCount; ++i) {
        stepChannel(adlibChannels[i]);
        updateChannel(adlibChannels[i], adlibVoiceShadows[i]);
    }
    return 0;
}

int adlibInit(unsigned sampleRate) {
    chipMade = oplCreateChips(1, (int)adlibChipClock, (int)sampleRate);
    for (auto& v : adlibVoiceShadows)
        invalidateShadow(v);
    for (int i = 0; i < adlibChannelCount; ++i)
        adlibChannels[i].number = (uint16_t)i;
    adlibReset();
    adlibRunning = true;
    return 0;
}

int adlibReset() {
    writeRegister(0x01, 0x20); // waveform select on
    writeRegister(0x08, 0);
    writeRegister(0xBD, adlibRhythmRegister);
    for (uint8_t op : adlibResetOperatorOrder) {
        writeRegister(0x60 + op, 0xFF);
        writeRegister(0x80 + op, 0xFF);
    }
    for (int ch = 0; ch < 9; ++ch) {
        writeRegister(0xA0 + ch, 0);
        writeRegister(0xB0 + ch, 0);
    }
    for (auto& v : adlibVoiceShadows)
        invalidateShadow(v);
    if (adlibMelodicFlag == 0) {
        // The drums' fixed pitches: bass drum and tom-tom at entry 0, snare at semitone 7.
        const int drumChannels[3] = {6, 7, 8};
        const int drumEntries[3] = {0, 175, 0};
        for (int i = 0; i < 3; ++i) {
            int ch = drumChannels[i];
            int f = adlibFrequencyTable[drumEntries[i]];
            writeRegister(0xA0 + ch, 0);
            writeRegister(0xB0 + ch, 0);
            writeRegister(0xB0 + ch, 0);
            writeRegister(0xA0 + ch, f & 255);
            writeRegister(0xB0 + ch, f >> 8 & 3);
        }
    }
    return 0;
}

int adlibLoadSong(const AdlibSong* song) {
    reportedBadInstrument = false;
    reportedBadList = false;
    for (int i = 0; i < adlibChannelCount; ++i) {
        adlibChannels[i].number = (uint16_t)i;
        adlibChannels[i].flags |= adlibStoppedFlag;
        adlibChannels[i].listStart = adlibNoList;
    }
    instrumentTable = adlibNoList;
    if (!song || !song->bytes || song->size < adlibSongHeaderSize) {
        printf("[MUSIC] ERROR: AdLib song of %s is too short to play\n",
               countedWords(song ? static_cast<long long>(song->size) : 0, "byte", "bytes").c_str());
        adlibSongBytes.clear();
        return -1;
    }
    // A copy, so that the tick never reads an entry that its cache has since let go.
    adlibSongBytes.assign(song->bytes, song->bytes + song->size);
    const std::vector<uint8_t>& s = adlibSongBytes;
    EntryReader header(s.data(), s.size());

    adlibOperatorTable = adlibMelodicOperators;
    adlibRhythmRegister = s[60] & 0xC0;
    adlibMelodicFlag = s[61];
    if (adlibMelodicFlag == 0) {
        adlibOperatorTable = adlibRhythmOperators;
        adlibRhythmRegister |= 0x20; // rhythm mode on
    }
    for (int i = 0; i < adlibChannelCount; ++i) {
        uint32_t offset = header.u32At(8 + 4 * (size_t)i);
        if (offset == 0)
            continue;
        if ((uint64_t)offset + 2 > s.size()) {
            printf("[MUSIC] WARNING: AdLib channel %d starts at %u, outside the song of %zu bytes; it stays silent\n", i, offset,
                   s.size());
            continue;
        }
        adlibChannels[i].listStart = offset;
    }
    uint16_t table = header.u16At(52);
    if ((size_t)table >= s.size())
        printf("[MUSIC] WARNING: AdLib instrument table at %u lies outside the song of %zu bytes\n", table, s.size());
    else
        instrumentTable = table;
    return 0;
}

int adlibControlHandler(const AdlibControlRecord* control) {
    if (!control)
        return -1;
    int result = -1;
    int32_t value = control->value;
    const int32_t flags = control->flags;
    for (int i = 0; i < adlibChannelCount; ++i) {
        AdlibChannel& c = adlibChannels[i];
        if (c.listStart == adlibNoList)
            continue;
        if (flags & adlibControlStop)
            c.flags |= adlibStoppedFlag;
        if (flags & adlibControlStart) {
            value &= 0x7F;
            c.volume = (uint8_t)value;
            c.fadeTarget = (uint8_t)value;
            c.attenuation = 0;
            c.flags = adlibRestartFlag;
            invalidateShadow(adlibVoiceShadows[i]);
        }
        if (flags & adlibControlFade)
            c.fadeTarget = (uint8_t)value;
        if ((flags & adlibControlQuery) && !(c.flags & adlibStoppedFlag))
            result = std::max(result, (int)c.noteCounter);
    }
    return result;
}

int adlibCall(int call, const void* argument) {
    // The engine's rate is asked before the lock: the mixing thread holds the engine's lock when
    // it takes this one, so the engine is never called with this one held.
    const unsigned sampleRate = call == 1 ? getAudioSampleRate() : 0;
    std::lock_guard<std::recursive_mutex> lock(adlibMutex);
    switch (call) {
    case 0: return adlibTick();
    case 1: return adlibInit(sampleRate);
    case 2: return adlibReset();
    case 3: return adlibLoadSong(static_cast<const AdlibSong*>(argument));
    case 5: return adlibControlHandler(static_cast<const AdlibControlRecord*>(argument));
    case 4:
    case 6:
    case 7:
    case 8: return 0;   // empty slots; 8 is the status step
    default: return -1; // no such call
    }
}

int adlibControl(int value, int spare, int flags) {
    AdlibControlRecord control{value, spare, flags};
    return adlibCall(5, &control);
}

int initAdlib() {
    adlibCall(1, nullptr);
    adlibCall(8, nullptr);
    // The status step always says 0; report instead whether the chip exists, so that the start-up
    // keeps the music switched on when it does.
    std::lock_guard<std::recursive_mutex> lock(adlibMutex);
    return chipMade ? 1 : 0;
}

void shutdownAdlib() {
    std::lock_guard<std::recursive_mutex> lock(adlibMutex);
    oplDestroyChips();
    chipMade = false;
    adlibRunning = false; // the output goes silent rather than tick a driver with no chip
}

bool isAdlibRunning() {
    std::lock_guard<std::recursive_mutex> lock(adlibMutex);
    return adlibRunning;
}
