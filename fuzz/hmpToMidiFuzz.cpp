// Any bytes given to the HMP converter give an empty buffer or a MIDI file our loader reads.
#include "audio/audio.h"
#include "audio/hmpToMidi.h"
#include "audio/midiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> midi = convertHmpToMidi(data, size);
    if (!midi.empty())
        freeMidiSong(loadMidiSongFromMemory(midi.data(), midi.size()));
    return 0;
}
