#include "data/zipArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t endRecordSize = 22;
constexpr size_t maxCommentSize = 65535;
constexpr size_t centralHeaderSize = 46;
constexpr size_t localHeaderSize = 30;
constexpr uint32_t centralSignature = 0x02014b50;
constexpr uint32_t localSignature = 0x04034b50;
constexpr uint32_t zip64LocatorSignature = 0x07064b50;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool readAt(std::ifstream& in, uint64_t offset, uint8_t* out, size_t count) {
    in.clear();
    in.seekg(std::streamoff(offset));
    in.read(reinterpret_cast<char*>(out), std::streamsize(count));
    return uint64_t(in.gcount()) == count;
}

uint64_t fileSizeOf(std::ifstream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    std::streamoff end = in.tellg();
    return end < 0 ? 0 : uint64_t(end);
}

} // namespace

std::string zipIndexPath(const std::string& entryPath) {
    std::string key = entryPath;
    for (char& c : key) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

bool ZipArchive::open(const fs::path& archivePath) {
    path = archivePath;
    entries.clear();
    lastWriteTime = 0;
    const std::string shown = archivePath.string();

    std::ifstream in(archivePath, std::ios::binary);
    if (!in)
        return false;
    const uint64_t size = fileSizeOf(in);
    if (size < endRecordSize)
        return false;

    const size_t tailSize = size_t(std::min<uint64_t>(size, maxCommentSize + endRecordSize));
    std::vector<uint8_t> tail(tailSize);
    if (!readAt(in, size - tailSize, tail.data(), tailSize))
        return false;
    // The end record is the last "PK\5\6" with room for its 22 bytes; its comment length is not
    // trusted (writers leave wrong ones, and the comment is never read).
    size_t record = std::string::npos;
    for (size_t p = tailSize - endRecordSize + 1; p-- > 0;) {
        if (tail[p] == 'P' && tail[p + 1] == 'K' && tail[p + 2] == 5 && tail[p + 3] == 6) {
            record = p;
            break;
        }
    }
    if (record == std::string::npos)
        return false;
    const uint8_t* end = tail.data() + record;
    const uint64_t recordOffset = size - tailSize + record;
    const uint16_t count = le16(end + 10);
    const uint32_t directorySize = le32(end + 12);
    const uint32_t directoryOffset = le32(end + 16);

    bool zip64 = count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF;
    if (record >= 20 && le32(end - 20) == zip64LocatorSignature)
        zip64 = true;
    if (zip64) {
        std::printf("[FILE] ZIP %s: ZIP64 archives are not supported, not used\n", shown.c_str());
        return false;
    }
    if (uint64_t(directoryOffset) + directorySize > recordOffset) {
        std::printf("[FILE] ZIP %s: the central directory lies outside the file, not used\n", shown.c_str());
        return false;
    }
    std::vector<uint8_t> directory(directorySize);
    if (!readAt(in, directoryOffset, directory.data(), directorySize))
        return false;

    int encrypted = 0;
    size_t p = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (directory.size() - p < centralHeaderSize)
            break;
        const uint8_t* h = directory.data() + p;
        if (le32(h) != centralSignature) {
            std::printf("[FILE] ZIP %s: damaged central directory, not used\n", shown.c_str());
            entries.clear();
            return false;
        }
        const uint16_t flags = le16(h + 8);
        const uint16_t nameLength = le16(h + 28);
        const size_t headerLength = centralHeaderSize + nameLength + le16(h + 30) + le16(h + 32);
        if (directory.size() - p < centralHeaderSize + nameLength) {
            std::printf("[FILE] ZIP %s: damaged central directory, not used\n", shown.c_str());
            entries.clear();
            return false;
        }
        ZipEntry entry;
        entry.method = le16(h + 10);
        entry.compressedSize = le32(h + 20);
        entry.uncompressedSize = le32(h + 24);
        entry.offset = le32(h + 42);
        std::string name(reinterpret_cast<const char*>(h + centralHeaderSize), nameLength);
        if (entry.compressedSize == 0xFFFFFFFF || entry.uncompressedSize == 0xFFFFFFFF || entry.offset == 0xFFFFFFFF) {
            std::printf("[FILE] ZIP %s: ZIP64 archives are not supported, not used\n", shown.c_str());
            entries.clear();
            return false;
        }
        p = std::min(directory.size(), p + headerLength);

        if (name.empty() || name.back() == '/')
            continue; // a folder
        if (flags & 1) {
            ++encrypted;
            continue;
        }
        entries.emplace(zipIndexPath(name), entry);
    }
    if (encrypted > 0)
        std::printf("[FILE] ZIP %s: %d encrypted entries left out\n", shown.c_str(), encrypted);
    return true;
}

const ZipEntry* ZipArchive::findEntry(const std::string& entryPath) const {
    auto found = entries.find(zipIndexPath(entryPath));
    return found == entries.end() ? nullptr : &found->second;
}

bool ZipArchive::readRaw(const ZipEntry& entry, std::vector<uint8_t>& out) const {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const uint64_t size = fileSizeOf(in);
    uint8_t header[localHeaderSize];
    if (!readAt(in, entry.offset, header, localHeaderSize) || le32(header) != localSignature)
        return false;
    const uint64_t dataOffset = entry.offset + localHeaderSize + le16(header + 26) + le16(header + 28);
    if (dataOffset + entry.compressedSize > size || entry.compressedSize > maxZipEntrySize)
        return false;
    out.resize(entry.compressedSize);
    return readAt(in, dataOffset, out.data(), out.size());
}

bool ZipArchive::readEntry(const ZipEntry& entry, std::vector<uint8_t>& out) const {
    out.clear();
    if (entry.uncompressedSize > maxZipEntrySize) {
        std::printf("[FILE] ZIP %s: an entry of %u bytes is too large, not read\n", path.string().c_str(),
                    entry.uncompressedSize);
        return false;
    }
    if (entry.method == 0) {
        if (entry.compressedSize != entry.uncompressedSize)
            return false;
        return readRaw(entry, out);
    }
    if (entry.method != 8) {
        std::printf("[FILE] ZIP %s: an entry uses compression method %u, not read\n", path.string().c_str(),
                    entry.method);
        return false;
    }
    // Deflate cannot expand more than about 1032 to 1: a larger recorded size is a lie, and is
    // refused before the output is allocated.
    if (uint64_t(entry.uncompressedSize) > uint64_t(entry.compressedSize) * 1032 + 1024) {
        std::printf("[FILE] ZIP %s: an entry claims %u bytes from %u, not read\n", path.string().c_str(),
                    entry.uncompressedSize, entry.compressedSize);
        return false;
    }
    std::vector<uint8_t> packed;
    if (!readRaw(entry, packed))
        return false;

    // One spare byte: a stream that inflates to more than the recorded size shows up as a fault.
    out.resize(size_t(entry.uncompressedSize) + 1);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        out.clear();
        return false;
    }
    z.next_in = packed.data();
    z.avail_in = uInt(packed.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced != entry.uncompressedSize) {
        std::printf("[FILE] ZIP %s: an entry does not inflate to its recorded size, not read\n", path.string().c_str());
        out.clear();
        return false;
    }
    out.resize(entry.uncompressedSize);
    return true;
}
