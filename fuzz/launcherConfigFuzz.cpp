// The launcher's reading of launcher.cfg: any bytes as the file, read into the settings; what it
// would then write is always the seven lines, and reading those back, by the launcher or by the
// game program, gives the same values.
#include "launcher/launcherFiles.h"

#include "data/data.h"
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string written = formatLauncherConfig(settings, text);
    size_t lines = 0;
    for (char c : written)
        lines += c == '\n';
    if (lines != 7)
        __builtin_trap();
    LauncherSettings again; // read back from the text saveLauncherConfig writes (no disk: fast runs)
    applyLauncherConfigText(again, written);
    // A value read from the file fits on a line, so every value comes back as it was read.
    const std::string& folder = settings.dataFolders[3];
    if (again.dataFolders[3] != folder || again.uiLanguage != settings.uiLanguage || again.debugMode != settings.debugMode ||
        again.windowWidth != settings.windowWidth || again.windowHeight != settings.windowHeight ||
        again.windowMaximized != settings.windowMaximized)
        __builtin_trap();
    if (findLauncherSetting(written, "orvane.dataFolder") != folder || findLauncherSetting(written, "ui.language") != settings.uiLanguage)
        __builtin_trap(); // the game program reads what the launcher wrote
    return 0;
}
