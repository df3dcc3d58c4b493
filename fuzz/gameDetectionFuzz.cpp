// Game detection over any folder: the Windows edition's camera header, the store installations of
// every game, their cue sheets, and the search for a game's CD image (cue sheets, ISO and raw
// images) with the game folder inside it.
#include "fuzzFolder.h"

#include "data/data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    const std::filesystem::path& folder = fuzzFolder::write(data, size);
    detectWindowsEdition(folder);
    for (int kind = 0; kind <= folderKindOrvane; ++kind)
        detectStoreInstall(folder, GameFolderKind(kind));
    findStoreCueSheet(folder);
    CdImage image;
    CdImageMatch match = findGameCdImage(folder, image);
    if (match.kind >= 0)
        isWindowsEditionImage(match);
    return 0;
}
