// The launcher's settings file: any text, looked up by the keys the program reads.
#include "data/data.h"
#include "data/launcherSetting.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > maxLauncherFileBytes)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"orvane.dataFolder", "debugMode", "ui.language", ""}) {
        std::string value = findLauncherSetting(text, key);
        if (value.size() > text.size())
            __builtin_trap();
    }
    return 0;
}
