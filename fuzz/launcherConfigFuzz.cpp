// The launcher's reading of launcher.cfg: any bytes as the file, read into the settings; what it
// would then write is always the seven lines, and reading those back gives the same values (a text
// holding a line break comes back empty, as it is written).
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
    LauncherSettings again; // read back from the text saveLauncherConfig writes (no disk: fast runs)
    applyLauncherConfigText(again, written);
    // The folder, the switches and the size come back as they were written; a folder holding a
    // line break is written empty, so that it cannot start a line of its own.
    const std::string& folder = settings.dataFolders[3];
    if (again.dataFolders[3] != (holdsLineBreak(folder) ? std::string() : folder) || again.debugMode != settings.debugMode ||
        again.windowWidth != settings.windowWidth || again.windowHeight != settings.windowHeight ||
        again.windowMaximized != settings.windowMaximized)
        __builtin_trap();
    return 0;
}
