// The game-files check's walk over any folder, and over the game folder of a CD image found in it:
// the candidate names, their sizes and CRC-32s, the missing files of every edition kind, and the
// cache file written and read back.
#include "fuzzFolder.h"

#include "data/data.h"
#include "data/gameFilesCheck.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size < 1)
        return 0;
    const std::filesystem::path& folder = fuzzFolder::write(data + 1, size - 1);
    const KnownEditions& editions = *getKnownEditions();
    GameFilesSource source;
    source.kind = data[0] % 6;
    source.folder = folder;
    FileCheckCache cache;
    listGameFiles({source}, cache, editions);

    auto image = std::make_shared<CdImage>();
    CdImageMatch match = findGameCdImage(folder, *image);
    if (match.kind >= 0) {
        GameFilesSource fromImage;
        fromImage.kind = source.kind;
        fromImage.folder = match.imagePath;
        fromImage.image = image;
        fromImage.folderInImage = match.folderInImage;
        listGameFiles({fromImage}, cache, editions);
    }
    const std::filesystem::path cachePath = folder / "fileCheck.cfg";
    if (writeFileCheckCache(cache, cachePath)) {
        FileCheckCache again;
        readFileCheckCache(again, cachePath);
        if (again.entries.size() != cache.entries.size())
            __builtin_trap(); // the cache reads back what was written
    }
    return 0;
}
