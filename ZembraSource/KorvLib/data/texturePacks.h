// Texture packs: ".texture" ZIP files in the user-data folder holding high-resolution pictures and
// masks, one folder per game, indexed once over all packs.
#pragma once
#include "data/zipArchive.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TexturePackFile {
    const ZipArchive* pack = nullptr;
    const ZipEntry* entry = nullptr;
};

// The pack entry of a path (any case, "\" or "/"), or null; scans the packs on first use.
const TexturePackFile* findTexturePackFile(const std::string& path);
// Whether a pack holds the path; gives the pack file's last-write time when asked.
bool texturePackHasFile(const std::string& path, int64_t* lastWriteTime = nullptr);
// Appends every indexed path that starts with the prefix, in path order.
void listTexturePackFiles(const std::string& prefix, std::vector<std::string>& out);
// Reads an entry whole (stored or inflated).
bool readTexturePackFile(const std::string& path, ByteBuffer& out);
// The current game's folder inside the packs.
const char* getTexturePackGameFolder();

// Indexes the packs of one folder in place of the ones scanned before. The one-time scan calls it
// with the user-data folder; tests call it with their own folder, while nothing else reads.
void scanTexturePacksIn(const std::filesystem::path& folder);
