// The file layer's own state and helpers (DataFile itself is declared in the face): the language
// pack, the caches of whole files, and where a name is found.
#pragma once
#include "data/data.h"
#include "data/dataFolders.h"
#include "data/zipArchive.h"

#include <map>
#include <mutex>
#include <string>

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
