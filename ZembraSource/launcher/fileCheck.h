// The launcher's check of the game files: one worker thread that measures the files of the chosen
// data folder against the known editions (the game program's check and its cache file), progress
// counters for the check popup, and the player's choice not to be warned again about a result.
// Every function here is called on the interface thread.
#pragma once
#include "data/data.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The check as the interface sees it; the lists and the accepted flag only once it is done.
struct FileCheckProgress {
    bool done = true;
    bool ran = true; // false when the last check's thread could not start: nothing was checked
    int32_t filesDone = 0;
    int32_t filesTotal = 0;
    std::vector<std::string> unknownFiles;
    std::vector<std::string> missingFiles;
    bool accepted = false;
    bool editionUnlisted = false; // the table lists only some files of the edition: only listed ones are called unknown
};

// Stops a running check, forgets the last result and starts a new check of the sources, with the
// cache file at cachePath (UTF-8).
void startFileCheck(const std::vector<GameFilesSource>& sources, const std::string& cachePath);
// Asks the check to stop and waits for its thread; the last published result stays.
void stopFileCheck();
FileCheckProgress getFileCheckProgress();
// Stores the current result's accepted text in the cache file, so the same result is not
// warned about again; nothing before a finished check or without a cache path.
void acceptCheckedFiles();
// The text that stands for a result in the cache file: the CRC-32 ("%08X") of the unknown lines
// and the "-"-marked missing lines, each ended by a line feed; empty for an empty result.
std::string acceptedSetText(const std::vector<std::string>& unknownFiles, const std::vector<std::string>& missingFiles);

// Tests only: called on the check thread once the files are listed and before the first file is
// measured, with the check's cancel flag; it is taken by the next start.
using FileCheckListedHook = void (*)(const std::atomic<bool>& cancel);
void setFileCheckListedHook(FileCheckListedHook hook);
// Tests only: the next start finds no thread for the check, as a system out of threads would.
void refuseNextFileCheckThreadForTests();
