// The check of the game files: size and CRC-32 of every game file compared with the files of the
// editions we know, in the background at start. Results of earlier runs are kept in
// "fileCheck.cfg", keyed by each file's size and last-write time. The records and the calls the
// launcher shares are in the face (data/data.h).
#pragma once
#include "data/data.h"

#include <filesystem>
#include <string>
#include <vector>

// Size and last-write time of a file as "size:time"; empty when either cannot be read.
std::string makeFileStamp(const std::filesystem::path& path);

// Whether an upper-cased file name is one the check looks at (archives, data files, executables
// named in the table).
bool isGameFileName(const std::string& upperName, const KnownEditions& editions);
// Every candidate of every source, checked, then the missing ones.
GameFilesReport listGameFiles(const std::vector<GameFilesSource>& sources, FileCheckCache& cache, const KnownEditions& editions);

// The lines of a cache file's text into the cache.
void parseFileCheckCache(const std::string& text, FileCheckCache& cache);
// The text writeFileCheckCache writes.
std::string formatFileCheckCache(const FileCheckCache& cache);

// The whole check of one source with the cache at cachePath: read the cache, check, write it
// back, log the result. Works only on what it is given.
GameFilesReport runGameFilesCheck(const GameFilesSource& source, const std::filesystem::path& cachePath,
                                  const KnownEditions& editions);
// The check thread's body: runs the check that startGameFilesCheck handed it, on the copies it made.
void checkGameFiles();
// Whether a check started by startGameFilesCheck has not finished yet.
bool isGameFilesCheckRunning();
