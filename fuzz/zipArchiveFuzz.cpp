// ZIP reader on outside bytes: the central directory and every entry, stored or deflated.
#include "data/data.h"
#include "data/zipArchive.h"
#include "memoryFile.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MemoryFile file;
    file.write(data, size);
    const std::string& archivePath = file.path;
    ZipArchive zip;
    if (zip.open(archivePath)) {
        ByteBuffer bytes;
        for (const auto& [name, entry] : zip.entries) {
            zip.readRaw(entry, bytes);
            if (zip.readEntry(entry, bytes) && bytes.size() != entry.uncompressedSize)
                __builtin_trap();
            zip.findEntry(name);
        }
    }
    return 0;
}
