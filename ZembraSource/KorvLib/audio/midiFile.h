// Standard MIDI files read into one list of messages in playing order, stamped in milliseconds.
#pragma once
#include "data/entryReader.h"

#include <cstddef>
#include <cstdint>

// One message of a song. While parsing, position holds the delta in ticks.
struct MidiMessage {
    uint32_t position; // milliseconds from the song's start
    uint8_t kind;      // 0x80..0xE0 channel messages, 0x51 tempo, 0x2F end of track
    uint8_t channel;   // 0..15; for a tempo the most significant byte of its microseconds
    uint8_t key;       // key, controller or program; pitch bend: its 14-bit value in key and velocity
    uint8_t velocity;  // velocity or controller value
    MidiMessage* next; // next message in playing order, null at the end
};

// Reads up to count bytes into dest; returns how many it read (fewer at the end).
using MidiReader = size_t (*)(void* user, void* dest, size_t count);

// The bytes of one track being parsed, with the running status shared by all tracks.
struct MidiParser {
    EntryReader track{nullptr, 0};
    int runningStatus = -1;
};

// The message array of a song being parsed: one allocation, freed with std::free.
struct MidiMessageArray {
    MidiMessage* messages = nullptr;
    int count = 0;
    int capacity = 0;
};

// Loads a song (format 0, 1 or 2); null when it is not a usable MIDI file or has no message.
// The whole list is one allocation starting at the returned message: free it with freeMidiSong.
MidiMessage* loadMidiSong(MidiReader reader, void* user);
// The same for a song held in memory.
MidiMessage* loadMidiSongFromMemory(const uint8_t* bytes, size_t size);
void freeMidiSong(MidiMessage* song);
// The 14-bit value of a pitch bend message.
inline int midiPitchBend(const MidiMessage& m) { return m.key | m.velocity << 7; }
// Microseconds per quarter note of a tempo message.
inline uint32_t midiTempo(const MidiMessage& m) { return uint32_t(m.channel) << 16 | m.key << 8 | m.velocity; }

// Reads one message into the array: its kind, 0x2F for an end of track that is not stored,
// or -1 on bad data.
int parseMidiMessage(MidiMessageArray& array, MidiParser& parser);
// A variable-length quantity of at most 4 bytes; -1 when a fourth byte still continues or the
// data ends.
int32_t readMidiVarLen(MidiParser& parser);
