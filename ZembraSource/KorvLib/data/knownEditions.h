// The files of the game editions the check of the game files knows: name, size and CRC-32 of
// every file, in twelve lists (one or more per game and release).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct KnownEditionFile {
    const char* name; // upper case, no folder
    uint32_t size;    // bytes
    uint32_t crc;     // CRC-32
};

// The lists by number:
//  0 first game, 1 spin-off, 2 second game (English), 3 second game's other language files,
//  4 third game with "ENGLISH.PAK", 5 third game with "ESPAGNOL.PAK", 6 fifth game,
//  7 to 10 fifth-game files that differ in further releases, 11 fifth game's Windows edition.
constexpr size_t knownEditionListCount = 12;
struct KnownEditions : std::array<std::vector<KnownEditionFile>, knownEditionListCount> {
    // Lists that hold only some files of their edition: a file missing from them is no sign of
    // another edition, so the check reports only the files among their rows that are missing or
    // match no row.
    std::array<bool, knownEditionListCount> partial{};
};

// The built-in rows (knownEditionsTable.cpp); more rows are added there, list by list.
KnownEditions makeBuiltInKnownEditions();

// The list whose files an edition needs, by the GameFilesSource kind (0 to 5); -1 for none.
int missingFilesListOfKind(int32_t kind);
// Whether the table holds every file of the edition of a GameFilesSource kind.
bool knowsEveryFileOfKind(const KnownEditions& editions, int32_t kind);
