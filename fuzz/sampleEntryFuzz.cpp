// A sample entry as the sample player may read it: the first games' raw layout, and sound files
// decoded whole or streamed by the mixer.
#include "audio/obrAudioSource.h"
#include "mixer/mixer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void pull(mixer::AudioSource& source, unsigned limit) {
    std::unique_ptr<mixer::AudioSourceInstance> instance(source.createInstance());
    if (!instance)
        return;
    instance->channels = source.channels;
    std::vector<float> block(2 * 512);
    for (unsigned total = 0; total < limit && !instance->hasEnded();) {
        const unsigned n = instance->getAudio(block.data(), 512, 512);
        if (n > 512)
            std::abort();
        if (n == 0)
            break;
        total += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    if (auto raw = OBR_AudioSource::fromEntry(data, static_cast<int>(size))) {
        if (raw->lastIndex < 0 || static_cast<size_t>(raw->lastIndex) >= size)
            std::abort();
        pull(*raw, 1u << 20);
    }
    mixer::Wav wav;
    if (wav.loadMem(data, size))
        pull(wav, 1u << 16);
    mixer::WavStream stream;
    if (stream.loadMem(data, size))
        pull(stream, 1u << 16);
    return 0;
}
