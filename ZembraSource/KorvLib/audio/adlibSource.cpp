// The AdLib output's source and instance.
#include "audio/adlibSource.h"

#include <algorithm>

#include "audio/audio.h"

AdlibSource* adlibSource = nullptr;
mixer::Handle adlibVoice = 0;

AdlibSource::AdlibSource() {
    channels = 1;
    baseSampleRate = (float)getAudioSampleRate();
}

AdlibSource::~AdlibSource() {
    stop(); // no voice may outlive the source
}

mixer::AudioSourceInstance* AdlibSource::createInstance() {
    return new AdlibInstance();
}

unsigned AdlibInstance::getAudio(float* buffer, unsigned frames, unsigned /*stride*/) {
    constexpr float scale = 3.0f / 16384.0f;
    unsigned done = 0;
    while (done < frames) {
        unsigned n = std::min(frames - done, blockSamples);
        renderAdlib(block, n * sizeof(int16_t));
        for (unsigned i = 0; i < n; ++i)
            buffer[done + i] = block[i] * scale;
        done += n;
    }
    return frames;
}
