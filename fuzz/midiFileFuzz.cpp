// Any bytes given to the MIDI loader give no song or a list in playing order.
#include "audio/audio.h"
#include "audio/midiFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MidiMessage* song = loadMidiSongFromMemory(data, size);
    uint32_t last = 0;
    for (MidiMessage* m = song; m; m = m->next) {
        if (m->position < last)
            std::abort();
        last = m->position;
    }
    freeMidiSong(song);
    return 0;
}
