// The streamed soundfont loader over any file: the RIFF chunks read from the file as it goes,
// the presets, instruments and zones, and the sample data.
#include "fuzzFolder.h"

#include "audio/soundFont.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    const std::filesystem::path path = fuzzFolder::root() / "font.sf2";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    SoundFontSynth* synth = loadSoundFontFile(path.string());
    if (synth)
        synthClose(synth);
    return 0;
}
