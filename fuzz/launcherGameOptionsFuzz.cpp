// The game's options file as the launcher reads and rewrites it, on any bytes: reading gives
// values that survive a save and a second reading (a text read from a line holds no line feed, so
// every one is written back as it was), and a save of its own result changes nothing.
// The file round as well: load and save through the disk.
#include "fuzzFolder.h"

#include "launcher/gameFolders.h"
#include "launcher/launcherFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LauncherSettings settings;
    settings.bindings.assign(size_t(GAME_ACTION_COUNT), {});
    applyGameOptionsText(text, settings);
    const std::string once = mergeGameOptionsText(text, settings);
    if (mergeGameOptionsText(once, settings) != once)
        __builtin_trap(); // a save over its own result moves or adds lines
    LauncherSettings again = settings;
    applyGameOptionsText(once, again);
    if (again.frameLimit != settings.frameLimit || again.scanlineLevel != settings.scanlineLevel ||
        again.musicVolume != settings.musicVolume || again.vsync != settings.vsync || again.vibration != settings.vibration ||
        again.gamedataLanguage != settings.gamedataLanguage || again.voices != settings.voices)
        __builtin_trap(); // a value does not read back as it was written

    // Through the disk: the file in a main-game folder of its own, read and rewritten.
    static const bool ready = [] {
        setLauncherFilesFolderForTests((fuzzFolder::root() / "files").string());
        return true;
    }();
    (void)ready;
    const std::filesystem::path game = fuzzFolder::root() / "game";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(fuzzFolder::root() / "files" / "UserData");
    if (FILE* f = std::fopen((game / "PURSUIT.PAK").c_str(), "wb"))
        std::fclose(f);
    if (FILE* f = std::fopen((fuzzFolder::root() / "files" / "UserData" / "veld_remaster.cfg").c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LauncherSettings loaded;
    loadGameOptions(game.string(), loaded);
    saveGameOptions(game.string(), loaded);
    return 0;
}
