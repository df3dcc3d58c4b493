// The check of the game files: size and CRC-32 of every game file compared with the files of the
// editions we know, in the background at start. Results of earlier runs are kept in
// "fileCheck.cfg", keyed by each file's size and last-write time.
#pragma once
#include "data/gameFilesSource.h"
#include "data/knownEditions.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct FileCheckEntry {
    std::string stamp;
    uint32_t crc = 0;
    uint32_t size = 0;
};

struct FileCheckCache {
    std::string accepted; // kept for the launcher: read and written back unchanged
    std::map<std::string, FileCheckEntry> entries;
};

struct GameFilesReport {
    std::vector<std::string> unknown; // "NAME size 0xCRC" of files in no known edition
    std::vector<std::string> missing; // needed files that are absent
    int32_t filesRead = 0;            // files whose bytes were read (the others came from the cache)
};

// Size and last-write time of a file as "size:time"; empty when either cannot be read.
std::string makeFileStamp(const std::filesystem::path& path);

// Whether an upper-cased file name is one the check looks at (archives, data files, executables
// named in the table).
bool isGameFileName(const std::string& upperName, const KnownEditions& editions);
// The candidate files of a source: of its image folder in key order, or of its folder in byte order.
std::vector<std::string> listGameFileNames(const GameFilesSource& source, const KnownEditions& editions);
// Measures one file (from the cache when its stamp is unchanged) and reports it when it is in no
// known edition.
void checkGameFile(const GameFilesSource& source, const std::string& name, FileCheckCache& cache, GameFilesReport& report,
                   const KnownEditions& editions);
// Adds the needed files of the source's edition that are not among the candidate names.
void findMissingGameFiles(const GameFilesSource& source, const std::vector<std::string>& names, GameFilesReport& report,
                          const KnownEditions& editions);
// Every candidate of every source, checked, then the missing ones.
GameFilesReport listGameFiles(const std::vector<GameFilesSource>& sources, FileCheckCache& cache, const KnownEditions& editions);

// The cache file: reading a missing, unreadable or oversized file leaves the cache as it was;
// writing goes through a temporary file renamed over the old one, so the old file stays whole
// until the new one is complete (false when it could not be written).
void readFileCheckCache(FileCheckCache& cache, const std::filesystem::path& path);
bool writeFileCheckCache(const FileCheckCache& cache, const std::filesystem::path& path);
// The lines of a cache file's text into the cache.
void parseFileCheckCache(const std::string& text, FileCheckCache& cache);
// The text writeFileCheckCache writes.
std::string formatFileCheckCache(const FileCheckCache& cache);

// The whole check of one source with the cache at cachePath: read the cache, check, write it
// back, log the result. Works only on what it is given.
GameFilesReport runGameFilesCheck(const GameFilesSource& source, const std::filesystem::path& cachePath,
                                  const KnownEditions& editions);
// The check of the folder set-up's source, as the check thread runs it.
void checkGameFiles();
// Whether a check started by startGameFilesCheck has not finished yet.
bool isGameFilesCheckRunning();
