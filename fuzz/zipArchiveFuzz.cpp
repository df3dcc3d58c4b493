// ZIP reader on outside bytes: the central directory and every entry, stored or deflated.
#include "data/zipArchive.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string archivePath = "/tmp/zembra-zipArchiveFuzz-" + std::to_string(getpid()) + ".zip";
    if (FILE* f = std::fopen(archivePath.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ZipArchive zip;
    if (zip.open(archivePath)) {
        std::vector<uint8_t> bytes;
        for (const auto& [name, entry] : zip.entries) {
            zip.readRaw(entry, bytes);
            if (zip.readEntry(entry, bytes) && bytes.size() != entry.uncompressedSize)
                __builtin_trap();
            zip.findEntry(name);
        }
    }
    std::remove(archivePath.c_str());
    return 0;
}
