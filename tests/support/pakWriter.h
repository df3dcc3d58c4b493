// Writes PAK archives for tests: numbered entries, each stored or already compressed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PakWriterEntry {
    std::vector<uint8_t> data;            // the bytes as they lie in the archive (stored or compressed)
    uint8_t method = 0;                   // 0 stored, 1 imploded, 4 raw deflate, anything else unknown
    uint8_t info = 0;                     // method parameters (implode: 2 = 8 KB dictionary, 4 = literal tree)
    std::optional<uint32_t> unpackedSize; // defaults to the data's size
    std::optional<uint32_t> packedSize;   // defaults to the data's size
    uint32_t extraSize = 0;               // non-zero: the sizes begin this many bytes after the entry start
    std::string name;                     // written after the header; its length is nameLength
};

class PakWriter {
public:
    // Adds an entry and returns its index.
    int add(const PakWriterEntry& entry);
    // Adds a stored entry.
    int addStored(const std::vector<uint8_t>& bytes, const std::string& name = {});
    // Zero slots after the last entry (they are not entries).
    void setTrailingEmptySlots(int count) { trailingEmptySlots = count; }

    std::vector<uint8_t> bytes() const;
    bool writeTo(const std::string& path) const;

private:
    std::vector<PakWriterEntry> entries;
    int trailingEmptySlots = 0;
};
