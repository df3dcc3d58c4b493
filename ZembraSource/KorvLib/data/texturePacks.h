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
// The other calls on the packs are the face's (data/data.h).
