// Which of the five games the data holds, and the tests that tell what a folder holds: a game's
// marker file, a digital-store installation, a CD image of a game, the fifth game's Windows edition.
// Names in folders are found without regard to letter case.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

class CdImage;

// The five games, numbered as the data and the tables indexed by game know them.
enum GameId : int32_t { VELD1 = 0, PIMB = 1, VELD2 = 2, VELD3 = 3, ORVANE = 4 };
constexpr int kGameCount = 5;

// The numbering of user folders, marker files and store editions: the three games of the trilogy
// and the fifth game (the spin-off has none).
using GameFolderKind = int32_t;
constexpr GameFolderKind folderKindVeld1 = 0;
constexpr GameFolderKind folderKindVeld2 = 1;
constexpr GameFolderKind folderKindVeld3 = 2;
constexpr GameFolderKind folderKindOrvane = 3;

struct CdImageMatch {
    GameFolderKind kind = -1;        // -1: no image of a game
    std::string folderInImage;       // the game's folder inside the image
    std::filesystem::path imagePath; // the image file
    std::filesystem::path cuePath;   // its cue sheet; empty when found without one
};

// The game whose first marker file the file layer finds (packs, data folder, CD image), with its
// title; -1 when there is none.
int findGameInData(const char** title);

// The marker file of a folder kind ("PURSUIT.PAK" for the fifth game).
const char* getMarkerPakName(GameFolderKind kind);
// Whether `folder` holds `name` (a file or a folder), without regard to case.
bool folderHasEntry(const std::filesystem::path& folder, const std::string& name);
// Whether a folder is a digital-store installation of a game.
bool detectStoreInstall(const std::filesystem::path& folder, GameFolderKind kind);
// The store installation's cue sheet ("GAME.INS" or "GAME.INST"), empty when there is none.
std::filesystem::path findStoreCueSheet(const std::filesystem::path& folder);
// The first CD image of a game in a folder (cue sheets first, then ".iso", ".bin", ".img"); on a
// match `image` holds that image opened.
CdImageMatch findGameCdImage(const std::filesystem::path& folder, CdImage& image);
// Whether the first CD image of a game in the folder is one of this kind.
bool folderHasGameCdImage(const std::filesystem::path& folder, GameFolderKind kind);
// Whether a match is the fifth game's Windows edition (its data in "MORROWS").
bool isWindowsEditionImage(const CdImageMatch& match);
// Whether the folder's "CAMERA00.PAK" is the Windows edition's (entry 0 a camera table, not a
// 320 x 200 picture).
bool detectWindowsEdition(const std::filesystem::path& folder);
