// What the fuzz targets of CD tracks share: every frame of a track's instance, as the mix takes
// them, waiting for a read-ahead that lags.
#pragma once
#include "audio/cdTrackSource.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// The frames the instance gives until it ends; traps on a sample outside -1..1 and on an instance
// that has not ended after ten seconds.
inline int64_t playOutTrack(mixer::AudioSourceInstance& instance) {
    std::vector<float> block(2 * 256);
    int64_t frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!instance.hasEnded() && std::chrono::steady_clock::now() < deadline) {
        const unsigned got = instance.getAudio(block.data(), 256, 256);
        frames += got;
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        for (unsigned i = 0; i < got; ++i)
            if (!(block[i] >= -1.0f && block[i] < 1.0f))
                __builtin_trap();
    }
    if (!instance.hasEnded())
        __builtin_trap();
    return frames;
}
