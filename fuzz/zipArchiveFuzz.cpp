// ZIP reader on outside bytes: the central directory and every entry, stored or deflated.
#include "data/zipArchive.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// One file rewritten for every input, removed when the program ends.
struct TempFile {
    std::string path;
    explicit TempFile(std::string p) : path(std::move(p)) {}
    ~TempFile() { std::remove(path.c_str()); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TempFile temp("/tmp/zembra-zipArchiveFuzz-" + std::to_string(getpid()) + ".zip");
    const std::string& archivePath = temp.path;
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
    return 0;
}
