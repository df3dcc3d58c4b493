// HMP songs of the main game turned into standard MIDI files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Converts an HMP song into a format-1 MIDI file (division 60, a tempo track first); an empty
// buffer when the bytes are not an HMP song. Damaged chunks shorten the song.
std::vector<uint8_t> convertHmpToMidi(const uint8_t* bytes, size_t size);
