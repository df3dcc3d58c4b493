// The VOC converter over arbitrary bytes; what it accepts must also load into the mixer.
#include "audio/vocToWav.h"
#include "mixer/mixer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* wave = nullptr;
    size_t waveSize = 0;
    if (convertVocToWav(data, size, &wave, &waveSize)) {
        if (waveSize < 44)
            std::abort();
        mixer::Wav wav;
        wav.loadMem(wave, waveSize);
        std::free(wave);
    } else if (wave || waveSize) {
        std::abort();
    }
    return 0;
}
