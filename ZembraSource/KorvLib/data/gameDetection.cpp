/*
 * Tells which game the data belongs to by looking for marker files, at three levels: the opened
 * data, a folder on disk, and a CD image. detectGame works on the opened data and sets the shared
 * state that goes with the game, namely gameId, the size of CVars, cvarIdTable and the title, or
 * reports a fatal error. The folder and image probes change none of that state; they answer with a
 * folder kind, a match or a yes or no. CVars has to be sized here before setCVarsFromDefines,
 * which fills only the entries that exist.
 */
#include "data/data.h"
#include "data/gameDetection.h"

#include "data/cdImage.h"
#include "data/dataFile.h"
#include "data/dataFolders.h"
#include "data/entryReader.h"
#include "data/folderListing.h"
#include "data/pakArchive.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

// Holds VELD1 until detectGame has run, so the value alone does not show that a game was found.
GameId gameId = VELD1;

namespace {

struct GameMarker {
    const char* file;
    GameId id;
    const char* title;
};

// The first marker present decides: the spin-off's data also holds the first game's marker, and
// a second-game folder may hold the third game's.
const GameMarker gameMarkers[] = {
    {"PERE.PAK", PIMB, "Pimbleroth"}, {"VELD2.flag", VELD2, "Veldrake 2"}, {"LISTBOD2.PAK", VELD1, "Veldrake"},
    {"MER.PAK", VELD2, "Veldrake 2"}, {"AN1.PAK", VELD3, "Veldrake 3"},    {"PURSUIT.PAK", ORVANE, "Orvane"},
};

// Points at a literal from gameMarkers, so nothing has to free it; empty until detectGame
// succeeds.
const char* gameTitle = "";

// The folder of the games' own DOS data on their discs and store installations.
const char* oldGameFolder(GameFolderKind kind) {
    switch (kind) {
    case folderKindVeld2: return "KESTOV2";
    case folderKindVeld3: return "KESTOV3";
    default: return "KESTOV";
    }
}

// The entries of a folder in name order; nothing when it cannot be listed.
std::vector<fs::path> listFolder(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    // Directory order differs between file systems; sorting makes the first match the same
    // everywhere.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// All four bytes or nothing: on a short read value keeps what the caller put there.
bool readUint32At(std::ifstream& in, uint64_t offset, uint32_t& value) {
    uint8_t bytes[4];
    if (readBytesAt(in, offset, bytes, sizeof bytes) != sizeof bytes)
        return false;
    value = EntryReader(bytes, sizeof bytes).u32();
    return true;
}

// Why no game was found, for the player: the folder given was unusable, or it holds no game.
std::string explainMissingGame() {
    if (!unusableDataFolder.empty()) {
        // With an error code exists does not throw; a failed query counts as absent and gives the
        // "does not exist" wording.
        std::error_code ec;
        const bool present = fs::exists(unusableDataFolder, ec);
        return "the data folder given with --data " + std::string(present ? "is not a folder: " : "does not exist: ") +
               unusableDataFolder;
    }
    return "no game found in " + describeDataPlace() + " (none of the five games' files is there)";
}

} // namespace

const char* getGameTitle() { return gameTitle; }

int findGameInData(const char** title) {
    // Table order is the priority: with both VELD2.flag and LISTBOD2.PAK present the answer is
    // VELD2, as the flag stands first.
    for (const GameMarker& marker : gameMarkers) {
        if (!dataFileExists(marker.file))
            continue;
        if (title)
            *title = marker.title;
        return marker.id;
    }
    return -1;
}

void detectGame() {
    const char* title = "";
    int found = findGameInData(&title);
    if (found < 0) {
        std::printf("[MAIN] FATAL: Game detection failed...\n");
        // Nothing below handles -1, so this call has to end the program.
        fatalFileErrorSaying("no game was found in the data folder", explainMissingGame(),
                             "Give Zembra the folder that holds the game's files with --data, or start it in "
                             "that folder (a CD image with its cue sheet works for Orvane only).");
    }
    gameId = GameId(found);
    CVars.resize(size_t(cvarCountForGame(gameId))); // new entries zero, existing ones kept
    // Table and CVars length must belong to the same game, because findPosition walks both
    // together by index.
    cvarIdTable = cvarIdTableForGame(gameId);
    gameTitle = title;
    std::printf("[MAIN] %s\n", title);
    showGameTitle(title);
}

// Any kind without a case of its own gets the first game's marker, so callers rule out other
// values beforehand.
const char* getMarkerPakName(GameFolderKind kind) {
    switch (kind) {
    case folderKindVeld2: return "MER.PAK";
    case folderKindVeld3: return "AN1.PAK";
    case folderKindOrvane: return "PURSUIT.PAK";
    default: return "LISTBOD2.PAK";
    }
}

const char* getUserDataGameName(GameFolderKind kind) {
    switch (kind) {
    case folderKindVeld2: return "VELD2";
    case folderKindVeld3: return "VELD3";
    case folderKindOrvane: return "Orvane";
    default: return "VELD1";
    }
}

bool folderHasEntry(const fs::path& folder, const std::string& name) { return !findEntryNoCase(folder, name).empty(); }

fs::path findStoreCueSheet(const fs::path& folder) {
    for (const char* name : {"GAME.INS", "GAME.INST"}) {
        fs::path found = findEntryNoCase(folder, name);
        if (!found.empty())
            return found;
    }
    return {};
}

// Orvane is known by two files in the folder itself. The others need a store mark there and also
// the old game folder with its marker PAK inside, so a mark without game data is not enough.
bool detectStoreInstall(const fs::path& folder, GameFolderKind kind) {
    if (kind == folderKindOrvane)
        return folderHasEntry(folder, "goggame-4702283519.info") && folderHasEntry(folder, "PURSUIT.PAK");
    // Relies on the three Veld kinds being consecutive; without it oldGameFolder would treat an
    // unknown kind as the first game.
    if (kind < folderKindVeld1 || kind > folderKindVeld3)
        return false;
    // The third game is also accepted with a MUSIC entry in place of GAME.GOG and a cue sheet.
    bool storeMark = (folderHasEntry(folder, "GAME.GOG") && !findStoreCueSheet(folder).empty()) ||
                     (kind == folderKindVeld3 && folderHasEntry(folder, "MUSIC"));
    if (!storeMark)
        return false;
    fs::path oldFolder = findEntryNoCase(folder, oldGameFolder(kind));
    return !oldFolder.empty() && folderHasEntry(oldFolder, getMarkerPakName(kind));
}

int CdImage::findGameFolder(std::string* folder) const {
    struct Probe {
        const char* folder;
        GameFolderKind kind;
    };
    static const Probe probes[] = {
        {"KESTOV", folderKindVeld1},  {"KESTOV2", folderKindVeld2},  {"KESTOV3", folderKindVeld3},
        {"ORVANE", folderKindOrvane}, {"MORROWS", folderKindOrvane},
    };
    // ORVANE is tried before MORROWS, so an image with the marker in both folders is not taken for
    // the Windows edition. The folder name is written only on a match.
    for (const Probe& probe : probes) {
        if (!hasFile(probe.folder, getMarkerPakName(probe.kind)))
            continue;
        if (folder)
            *folder = probe.folder;
        return probe.kind;
    }
    return -1;
}

// On a match the image is left open for the caller, who therefore passes it in.
CdImageMatch findGameCdImage(const fs::path& folder, CdImage& image) {
    std::vector<fs::path> cueSheets, imageFiles;
    for (const fs::path& entry : listFolder(folder)) {
        std::string extension = toLowerAscii(entry.extension().string());
        if (extension == ".cue")
            cueSheets.push_back(entry);
        else if (extension == ".iso" || extension == ".bin" || extension == ".img")
            imageFiles.push_back(entry);
    }
    CdImageMatch match;
    std::string gameFolder;
    // Cue sheets go first so that a match carries its sheet; an image file is opened on its own
    // only when no sheet led to a game.
    for (const fs::path& cue : cueSheets) {
        fs::path imageFile = findCueImageFile(cue);
        if (imageFile.empty() || !image.open(imageFile, cue))
            continue;
        int kind = image.findGameFolder(&gameFolder);
        if (kind >= 0)
            return CdImageMatch{kind, gameFolder, imageFile, cue};
    }
    for (const fs::path& imageFile : imageFiles) {
        if (!image.open(imageFile, {}))
            continue;
        int kind = image.findGameFolder(&gameFolder);
        if (kind >= 0)
            return CdImageMatch{kind, gameFolder, imageFile, {}};
    }
    return match;
}

bool folderHasGameCdImage(const fs::path& folder, GameFolderKind kind) {
    CdImage image;
    // Only the first match counts: in a folder with images of two games, the later one is not
    // reported.
    return findGameCdImage(folder, image).kind == kind;
}

bool isWindowsEditionImage(const CdImageMatch& match) {
    return match.kind == folderKindOrvane && match.folderInImage == "MORROWS";
}

bool detectWindowsEdition(const fs::path& folder) {
    for (const fs::path& entry : listFolder(folder)) {
        // The first entry of this name in any letter case decides; later ones are not tried after
        // a failure.
        if (toUpperAscii(entry.filename().string()) != "CAMERA00.PAK")
            continue;
        if (!checkRegularFile(entry.string().c_str(), "MAIN"))
            return false;
        std::ifstream in(entry, std::ios::binary);
        uint32_t offset = 0;
        if (!in || !readUint32At(in, 4, offset) || offset == 0)
            return false;
        // A field that cannot be read counts as 0.
        uint32_t extraSize = 0, unpackedSize = 0;
        readUint32At(in, offset, extraSize);
        // A nonzero extraSize is counted from the start of its own field, and 0 stands for the
        // four bytes of the field alone. With offset 100, an extraSize of 20 reads at 124 and 0
        // reads at 108. The sum is made in 64 bits so that large values from the file cannot wrap
        // round to a low offset.
        readUint32At(in, uint64_t(offset) + (extraSize != 0 ? extraSize : 4u) + 4u, unpackedSize);
        // An unpackedSize of 0, which is also what a failed read leaves, means no, as does 64000
        // or more.
        return unpackedSize >= 1 && unpackedSize <= 63999;
    }
    return false;
}
