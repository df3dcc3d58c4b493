// The options file reader: any bytes give settings within their ranges, and the text written
// from them reads back to the very same text; the same bytes as the options file on disk, read
// whole at start-up, give settings within their ranges too.
#include "data/data.h"
#include "data/dataFolders.h"
#include "data/optionsRecord.h"
#include "fuzzFolder.h"

#include <cstdlib>
#include <cstring>

namespace {
void checkRanges() {
    const Options& o = options;
    bool ok = (o.frameLimit == 0 || (o.frameLimit >= 15 && o.frameLimit <= 1000)) && o.aspect >= 0 && o.aspect <= 4 &&
              (o.resolution == 0 || (o.resolution >= 320 && o.resolution <= 3840)) && o.integerScale >= -1 &&
              o.integerScale <= 21 && o.integerResolution >= 0 && o.integerResolution <= 21 && o.scanlineLevel >= 1 &&
              o.scanlineLevel <= 4 && o.antialiasing >= 0 && o.antialiasing <= 1 && o.musicVolume >= 0 && o.musicVolume <= 100 &&
              o.soundVolume >= 0 && o.soundVolume <= 100 && o.touchOpacity >= 25 && o.touchOpacity <= 200;
    for (const TouchPartPlacement& p : o.touchParts)
        ok = ok && p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f && p.size >= 50 && p.size <= 200;
    ok = ok && std::memchr(o.renderer, 0, sizeof o.renderer) && std::memchr(o.voices, 0, sizeof o.voices) &&
         std::memchr(o.soundFont, 0, sizeof o.soundFont) && std::memchr(o.language, 0, sizeof o.language);
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    resetOptionsToDefaults();
    parseOptionsText(reinterpret_cast<const char*>(data), size);
    // The touch opacity is only clamped when a line sets it; the default is in range.
    checkRanges();
    const std::string first = formatOptionsFile();
    resetOptionsToDefaults();
    parseOptionsText(first.data(), first.size());
    checkRanges();
    if (formatOptionsFile() != first)
        std::abort();

    getUserFolder() = fuzzFolder::root().string() + "/";
    if (FILE* f = std::fopen(getOptionsFilePath().c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    loadOptionsFile();
    checkRanges();
    return 0;
}
