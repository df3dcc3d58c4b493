// CD image tracks from outside cue sheets and images: the track list, the track sources and every
// frame their instances give. Input: [cue sheet length: 2 bytes LE][cue sheet][image bytes].
#include "audio/cdAudio.h"
#include "audio/cdTrackSource.h"
#include "data/data.h"
#include "cdTrackPlayout.h"
#include "fuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    fuzzFolder::quiet();
    const size_t cueLength = std::min<size_t>(size - 2, data[0] | size_t(data[1]) << 8);
    const std::string cue(reinterpret_cast<const char*>(data + 2), cueLength);
    const std::filesystem::path& folder = fuzzFolder::root();
    if (FILE* f = std::fopen((folder / "GAME.BIN").c_str(), "wb")) {
        std::fwrite(data + 2 + cueLength, 1, size - 2 - cueLength, f);
        std::fclose(f);
    }
    CdImage image;
    image.path = folder / "GAME.BIN";
    image.parseCueText(cue, folder);
    // Every other track read ahead by its thread.
    cdTrackMemoryLimit = (data[0] & 1) ? 0 : int64_t(2) << 20;
    for (int track = 0; track < 100; ++track) {
        std::unique_ptr<CdTrackSource> source = createTrackSource(image, track);
        if (!source)
            continue;
        std::unique_ptr<mixer::AudioSourceInstance> instance(source->createInstance());
        if (!instance)
            __builtin_trap(); // never null: an unreadable track has ended
        if (static_cast<CdTrackInstance&>(*instance).bytesHeld() > int64_t(size - 2 - cueLength))
            __builtin_trap(); // memory for no more than the image holds, whatever the sheet claims
        const int64_t most = (source->end - source->first) / 4;
        if (playOutTrack(*instance) > most)
            __builtin_trap(); // a track ends within its range
    }
    return 0;
}
