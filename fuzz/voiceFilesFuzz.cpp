// Voices and CD tracks found on disk, over any folder (fuzzFolder.h's form), which is the working
// folder: the narrator sets of "Voices" (voice files or a CD image holding them), the game's voice
// files in the folder and in its CD image ("game.iso", with "game.cue" when there is one), and the
// CD track files of a language pack ("Languages/Pack/"), of the folder and of the CD images, each
// streamed for a few blocks.
#include "fuzzFolder.h"

#include "audio/cdAudio.h"
#include "audio/narratorVoices.h"
#include "data/data.h"
#include "data/dataFolders.h"
#include "mixer/mixer.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A few blocks of a source's sound; a sample outside [-1, 1) is a fault.
void playSome(mixer::AudioSource& source) {
    std::unique_ptr<mixer::AudioSourceInstance> instance(source.createInstance());
    if (!instance)
        return;
    std::vector<float> block(2 * 256);
    for (int i = 0; i < 8 && !instance->hasEnded(); ++i) {
        const unsigned got = instance->getAudio(block.data(), 256, 256);
        for (unsigned k = 0; k < got; ++k)
            if (!(block[k] >= -1.0f && block[k] < 1.0f))
                std::abort();
    }
}

std::string ifThere(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error) ? path.string() : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    const fs::path& folder = fuzzFolder::write(data, size);
    static const bool inFolder = chdir(folder.c_str()) == 0;
    if (!inFolder)
        std::abort();
    resetFileLayerForTests();
    dataFolderPath.clear();
    gameCdImagePath = ifThere(folder / "game.iso");
    gameCdCuePath = ifThere(folder / "game.cue");
    if (!ifThere(folder / "Languages/Pack").empty())
        languagePackPrefix = "Languages/Pack/";

    for (const std::string& name : listNarratorFolders("Voices")) {
        NarratorVoices set;
        if (!set.open(fs::path("Voices") / name))
            std::abort(); // it was listed because it opened
        ByteBuffer bytes;
        std::string extension;
        for (int number = 0; number < 3; ++number)
            if (set.hasVoice(number))
                set.readVoice(number, bytes, extension);
    }
    ByteBuffer bytes;
    readVoiceFile("000001", bytes);
    readVoiceFile("000002", bytes);

    for (int track = 1; track < 5; ++track) {
        CdTrackFind found = findCdTrack(track);
        if (found.file) {
            mixer::WavStream stream;
            if (stream.loadFile(found.file)) // closes the file either way
                playSome(stream);
        } else if (found.source) {
            playSome(*found.source);
        }
    }
    resetFileLayerForTests();
    return 0;
}
