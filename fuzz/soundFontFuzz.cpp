// Any bytes given to the SoundFont loader give no synthesiser or one that plays safely.
#include "audio/audio.h"
#include "audio/soundFont.h"
#include "audio/synthChannel.h"
#include "audio/synthRecords.h"
#include "audio/synthVoice.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundFontSynth* synth = loadSoundFontFromMemory(data, size);
    if (synth == nullptr)
        return 0;
    std::vector<float> out(2 * 256);
    for (int p = 0; p < int(synth->presets.size()) && p < 4; ++p) {
        synthNoteOn(synth, p, 60, 1.0f);
        synthNoteOn(synth, p, 127, 0.5f);
    }
    synthRender(synth, out.data(), 256);
    synthControl(synth, 0, 121, 0);
    synthReset(synth);
    synthRender(synth, out.data(), 256);
    synthClose(synth);
    return 0;
}
