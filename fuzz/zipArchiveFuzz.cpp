// ZIP reader on outside bytes: the central directory and every entry, stored or deflated.
#include "data/data.h"
#include "data/zipArchive.h"

#include <cstdint>
#include <sys/mman.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// The bytes go to an in-memory file that the reader opens by path like any image on disk.
struct MemoryFile {
    int fd = memfd_create("zembra-fuzz", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    void write(const void* bytes, size_t size) const {
        if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, bytes, size, 0) != ssize_t(size)))
            __builtin_trap();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MemoryFile file;
    file.write(data, size);
    const std::string& archivePath = file.path;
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
