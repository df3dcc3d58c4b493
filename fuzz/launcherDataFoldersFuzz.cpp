// What the launcher makes of any folder: its description (marker names, store installations, CD
// images behind damaged cue sheets), the languages it offers with their language folders and
// archives, the installed language of a CD image, and the sources of its files check.
#include "fuzzFolder.h"

#include "launcher/gameFolders.h"
#include "launcher/launcherFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    const std::filesystem::path& folder = fuzzFolder::write(data, size);
    // The input's own "Languages" folder stands for UserData's: the debug flag puts a plain
    // copy's language folders in the copy.
    setDetectionDebugMode(size % 2 == 0);
    setLauncherFilesFolderForTests((folder / "files").string());
    const DataFolderInfo info = describeDataFolder(folder.string());
    if (info.found != (info.kind >= 0))
        __builtin_trap();
    scanLanguageFolders(folder.string());
    buildFileCheckSources(folder.string());
    CdImage image;
    const CdImageMatch match = findCdImages(folder, image);
    if (match.kind >= 0)
        for (const char* inside : {"ORVANE", "MORROWS", "KESTOV3"})
            installedLanguageOfImage(image, inside);
    installedLanguageOfFolder(folder);
    return 0;
}
