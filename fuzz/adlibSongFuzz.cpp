// Feeds any bytes to the AdLib driver as a song: load, reset, start, then ticks and renders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        initAdlib();
        atexit(shutdownAdlib);
        return true;
    }();
    (void)started;
    adlibControl(0, 0, 0x40); // stop
    AdlibSong song{data, size};
    adlibCall(3, &song);
    adlibCall(2, nullptr);
    adlibControl(127, 0, 0x80); // start
    int16_t samples[1024];
    for (int round = 0; round < 40; ++round) {
        renderAdlib(samples, sizeof samples); // ticks the driver about once a round
        adlibCall(0, nullptr);
        if (round == 20)
            adlibControl(0, 0, 0x8000); // fade
        if (adlibControl(0, 0, 0x10) == -1 && round > 2)
            break;
    }
    return 0;
}
