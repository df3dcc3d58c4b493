// The launcher's settings file: any text, looked up by the keys the program reads, and the same
// bytes as a file on disk, read whole up to the limit.
#include "data/data.h"
#include "data/launcherSetting.h"
#include "fuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size > maxLauncherFileBytes)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"orvane.dataFolder", "debugMode", "ui.language", ""}) {
        std::string value = findLauncherSetting(text, key);
        if (value.size() > text.size())
            __builtin_trap();
    }
    const std::filesystem::path file = fuzzFolder::root() / "launcher.cfg";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (readLauncherText(file) != text)
        __builtin_trap(); // a file within the limit is read whole
    return 0;
}
