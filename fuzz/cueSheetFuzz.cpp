// Cue sheet parser on outside text: the track list, the FILE lines and the first-file lookup.
#include "data/data.h"
#include "fuzzFolder.h"
#include "data/cdImage.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder for the whole run, removed when the program ends.
    static const std::filesystem::path folder = [] {
        const std::filesystem::path& p = fuzzFolder::root();
        if (FILE* f = std::fopen((p / "TRACK02.BIN").c_str(), "wb")) {
            std::fputs("some audio bytes", f);
            std::fclose(f);
        }
        return p;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    CdImage image;
    image.path = folder / "TRACK02.BIN";
    image.parseCueText(text, folder);
    for (const CueTrack& track : image.tracks)
        if (!track.file.empty() && track.file.parent_path() != folder)
            __builtin_trap(); // a sheet never reaches outside its folder

    const std::filesystem::path sheet = folder / "sheet.cue";
    if (FILE* f = std::fopen(sheet.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const std::filesystem::path found = findCueImageFile(sheet);
    if (!found.empty() && found.parent_path() != folder)
        __builtin_trap();
    return 0;
}
