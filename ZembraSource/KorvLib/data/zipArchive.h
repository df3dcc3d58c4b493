// ZIP archives (language packs and texture packs): the central directory as an index, and the
// entries' bytes, stored or deflated.
#pragma once
#include "data/byteBuffer.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ZipEntry {
    uint64_t offset = 0; // of the entry's local header
    uint32_t method = 0; // 0 stored, 8 deflate
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    std::string name;      // as the archive spells it
    uint32_t unixMode = 0; // type and permission bits when a Unix system wrote the entry, else 0
};

// Entries larger than this are not read (no picture or game file comes near it).
constexpr uint32_t maxZipEntrySize = 512u << 20;

class ZipArchive {
public:
    std::filesystem::path path;
    std::map<std::string, ZipEntry> entries; // by path in small letters with "/" separators
    int64_t lastWriteTime = 0;               // of the archive file (texture packs)
    uint32_t sameNameEntries = 0;            // entries left out because an earlier one had their index path

    // Reads the central directory; false for a file that is not a ZIP archive this reader can use
    // (damaged, ZIP64). Encrypted entries are left out with a log line.
    bool open(const std::filesystem::path& archivePath);
    // The entry of a path (any case, "\" or "/"), or null.
    const ZipEntry* findEntry(const std::string& entryPath) const;
    // The entry's bytes as they lie in the archive (compressed size).
    bool readRaw(const ZipEntry& entry, ByteBuffer& out) const;
    // The entry's bytes whole: stored, or inflated to exactly its uncompressed size.
    bool readEntry(const ZipEntry& entry, ByteBuffer& out) const;
};

// The index form of an entry path: "\" becomes "/", every other character goes to small letters.
std::string zipIndexPath(const std::string& entryPath);
