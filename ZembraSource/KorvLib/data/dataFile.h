// The file layer: every game file read by name goes through DataFile, which searches the chosen
// language pack, the data folder and the game's CD image, in that order.
#pragma once
#include "data/cdImage.h"
#include "data/dataFolders.h"
#include "data/zipArchive.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The largest file read whole into memory: far above any file of the games, and small enough
// that its size fits the 32-bit sizes of the loaders.
constexpr int64_t maxDataFileBytes = int64_t(1) << 30;

struct DataFile {
    FILE* file = nullptr;
    const ByteBuffer* memory = nullptr; // bytes being read when the file lies in memory
    ByteBuffer buffer;                  // bytes read for this object only
    int64_t position = 0;

    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile() { close(); }

    // Finds the file by the search order of the file layer and opens it; closes what was open first.
    bool open(const char* name);
    // Copies up to count bytes from the read position; 0 at or past the end.
    size_t read(void* destination, size_t count);
    // Moves the read position; origin 0 start, 1 current, 2 end. Sizes and positions are 64-bit:
    // a file of 4 GiB or more is never seen as a smaller one.
    void seek(int64_t offset, int origin);
    // Size in bytes, 0 when not open.
    int64_t getSize();
    void close();
    bool isOpen() const { return file || memory; }
};

// The language pack chosen at start (set before the first game file is opened, then only read).
extern bool languageZipInUse;
extern ZipArchive languageZip;
extern std::string languageCdFolder; // the game's folder inside the language CD image

// Whole files read out of the language pack and the game's CD image, kept for the run: a vector
// handed out is never changed or removed.
extern std::map<std::string, ByteBuffer> languagePackFileCache;
extern std::map<std::string, ByteBuffer> gameCdFileCache;
extern std::mutex fileCacheMutex;

// The full path of a name in the data folder (found without regard to case, "320/" for the two
// high-resolution archives), also when nothing is there.
std::string findInDataFolder(const char* name);
// True when the file system has an object of any kind at the path.
bool pathExists(const std::string& path);
// The rest of a name after "cd/ORVANE/" (any case), or null.
const char* stripCdPrefix(const char* name);
// The cached bytes of a file of the language ZIP or CD image, or null.
const ByteBuffer* readLanguagePackFile(const char* name);
// Whether the game's CD image opens and holds folder/name.
bool gameCdImageHasFile(const std::string& folder, const std::string& name);
// Where the game's CD image holds a name: its folder and file inside the image, and whether the
// name carried one of the prefixes "cd/ORVANE/", "../ANIM2D/", "ANIM2D/".
bool findInGameCdImage(const char* name, std::string& folder, std::string& file, bool* prefixed = nullptr);
// The cached bytes of a plain-named file of the game's CD image, or null.
const ByteBuffer* readGameCdFileCached(const char* name);
