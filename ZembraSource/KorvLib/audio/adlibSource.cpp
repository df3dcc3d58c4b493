// The AdLib output's source and instance.
#include "audio/adlibSource.h"

#include <algorithm>
#include <cstdio>

#include "audio/audio.h"
#include "audio/audioEngine.h"

AdlibSource* adlibSource = nullptr;
mixer::Handle adlibVoice = 0;

AdlibSource::AdlibSource() {
    channels = 1;
    baseSampleRate = (float)getAudioSampleRate();
}

AdlibSource::~AdlibSource() {
    stop(); // no voice may outlive the source
}

mixer::AudioSourceInstance* AdlibSource::createInstance() { return new AdlibInstance(); }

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

// Never called with the driver's lock held: the mixing thread takes that lock inside getAudio
// while it holds the engine's.
void startAdlibOutput() {
    if (!audioEngine || !audioEngine->isRunning()) // none yet, or shut down already
        return;
    if (adlibSource && audioEngine->isValidVoiceHandle(adlibVoice))
        return;
    if (!adlibSource)
        adlibSource = new AdlibSource();
    adlibVoice = playOnMusicBus(*adlibSource);
    printf("[MUSIC] AdLib output started (%d Hz)\n", (int)getAudioSampleRate());
}

void stopAdlibOutput() {
    if (!adlibSource)
        return;
    if (audioEngine)
        audioEngine->stop(adlibVoice);
    delete adlibSource;
    adlibSource = nullptr;
    adlibVoice = 0;
}
