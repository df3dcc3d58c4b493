// The PAK reader over any archive bytes: counting, sizes and loads of entries in and out of range;
// the size announced for an entry is the size it loads with.
#include "data/data.h"
#include "fuzzFolder.h"
#include "data/dataFile.h"
#include "data/pakArchive.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzFolder::ownFolder("pak");
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    dataFolderPath = folder;
    FILE* f = std::fopen((folder + "FUZZ.PAK").c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    const int numFiles = getPakNumFiles("FUZZ");
    for (int index : {-1, 0, numFiles}) {
        const int announced = getPakSize("FUZZ", index);
        int loaded = 0;
        uint8_t* bytes = loadPak("FUZZ", index, &loaded);
        if (bytes && loaded != announced)
            std::abort(); // the two must agree on every entry that loads
        if (bytes && loaded > 0) {
            volatile uint8_t sum = 0;
            for (int i = 0; i < loaded; i += 4096)
                sum = uint8_t(sum + bytes[i]);
            sum = uint8_t(sum + bytes[loaded - 1]);
        }
        std::free(bytes);
        const PakEntry entry = loadPakEntry("FUZZ", index, 1 << 16);
        if (entry.bytes && entry.size > 0) {
            volatile uint8_t last = entry.bytes[entry.size - 1];
            (void)last;
        }
        std::free(entry.bytes);
    }
    uint8_t small[64];
    loadPakInto("FUZZ", 0, small, sizeof small);
    return 0;
}
