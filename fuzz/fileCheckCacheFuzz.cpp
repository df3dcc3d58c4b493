// The cache file of the game-files check: any text; what is read writes back and reads the same.
#include "data/data.h"
#include "data/gameFilesCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileCheckCache cache;
    parseFileCheckCache(std::string(reinterpret_cast<const char*>(data), size), cache);
    const std::string written = formatFileCheckCache(cache);
    FileCheckCache again;
    parseFileCheckCache(written, again);
    if (formatFileCheckCache(again) != written)
        __builtin_trap();
    return 0;
}
