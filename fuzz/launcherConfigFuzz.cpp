// The launcher's reading of launcher.cfg: any bytes as the file, read into the settings; what it
// then writes is always the seven lines, and reading those back is stable.
#include "launcher/launcherFiles.h"
#include "fuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        setLauncherFilesFolderForTests(fuzzFolder::root().string()); // no log is opened: launcherLog is silent
        return true;
    }();
    (void)ready;
    const std::string path = getLauncherConfigPath().string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LauncherSettings settings;
    loadLauncherConfig(settings);
    const std::string written = formatLauncherConfig(settings);
    size_t lines = 0;
    for (char c : written)
        lines += c == '\n';
    if (lines != 7)
        __builtin_trap();
    saveLauncherConfig(settings);
    LauncherSettings again;
    loadLauncherConfig(again);
    // The folder, the switches and the size come back as they were written.
    if (again.dataFolders[3] != settings.dataFolders[3] || again.debugMode != settings.debugMode ||
        again.windowWidth != settings.windowWidth || again.windowHeight != settings.windowHeight ||
        again.windowMaximized != settings.windowMaximized)
        __builtin_trap();
    return 0;
}
