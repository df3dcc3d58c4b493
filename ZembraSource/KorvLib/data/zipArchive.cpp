/*
 * Reads ZIP archives through an index built once by open and kept in memory. open finds the end
 * record in the file's tail, loads the central directory it points to and fills the map of
 * entries. findEntry looks paths up in that map, and readRaw and readEntry reopen the file to
 * fetch one entry's bytes. listZipFiles and readZipFiles wrap this for callers that want a whole
 * archive or nothing. Reasons for a refusal pass through one string per thread, which those two
 * clear before they start.
 */
#include "data/data.h"
#include "data/zipArchive.h"
#include "platform/platform.h"

#include "data/entryReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>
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

// Why the last archive or entry of this thread was not used, for the callers that report it
// themselves (the launcher's update log).
thread_local std::string lastZipFault;

// "[FILE] ZIP <archive>: <reason>, not used" (or whatever the reason's own ending is) on standard
// output, as every data reader says it, and the reason kept for the caller.
void noteZipFault(const std::string& archive, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The reason is cut at 255 characters. It is kept as formatted, and control characters are escaped
// only in the log line, so a caller that prints the kept text has to escape it itself.
void noteZipFault(const std::string& archive, const char* format, ...) {
    char reason[256];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    lastZipFault = reason;
    logPlatformLine("[FILE] ZIP %s: %s", escapeControlCharacters(archive).c_str(), escapeControlCharacters(reason).c_str());
}

// Hands the reason of a failed listing or reading to a caller that asked for it.
bool failWithReason(std::string* why, const char* fallback) {
    // Several refusals in open and readEntry return false without noting a reason; the fallback
    // text covers those. The result is false in every case, so callers can return this call
    // directly.
    if (why)
        *why = lastZipFault.empty() ? fallback : lastZipFault;
    return false;
}

// A stream that has hit its end refuses to seek until its state is cleared. The read position is
// left at the end, so reads that follow must give their own offset. A failed query counts as size
// 0, which open rejects as too small.
uint64_t fileSizeOf(std::ifstream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    std::streamoff end = in.tellg();
    return end < 0 ? 0 : uint64_t(end);
}

} // namespace

// Both the index and the lookups go through this form, so "Room\Wall.PNG" finds an entry stored as
// "room/wall.png". Changing it on one side alone would make entries unfindable.
std::string zipIndexPath(const std::string& entryPath) {
    std::string key = toLowerAscii(entryPath);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

// Earlier results are dropped first, so the object can be reused. After a refusal the map is empty
// but path already names the new archive.
bool ZipArchive::open(const fs::path& archivePath) {
    path = archivePath;
    entries.clear();
    lastWriteTime = 0;
    sameNameEntries = 0;
    const std::string shown = archivePath.string();

    if (!checkRegularFile(shown.c_str(), "FILE"))
        return false;
    std::ifstream in(archivePath, std::ios::binary);
    if (!in)
        return false;
    const uint64_t size = fileSizeOf(in);
    // This also keeps the search start below, tailSize - endRecordSize, from wrapping under zero.
    if (size < endRecordSize)
        return false;

    // The comment follows the end record and holds at most 65535 bytes, so the record must start
    // within the last 65557 bytes of the file.
    const size_t tailSize = size_t(std::min<uint64_t>(size, maxCommentSize + endRecordSize));
    std::vector<uint8_t> tail(tailSize);
    if (readBytesAt(in, size - tailSize, tail.data(), tailSize) != tailSize)
        return false;
    // The end record is the last "PK\5\6" with room for its 22 bytes; its comment length is not
    // trusted (writers leave wrong ones, and the comment is never read).
    size_t record = std::string::npos;
    // The decrement sits in the test so that the unsigned index can reach 0 and stop. For a tail
    // of 100 bytes the first position tried is 78, the last one with room for a whole record.
    for (size_t p = tailSize - endRecordSize + 1; p-- > 0;) {
        if (tail[p] == 'P' && tail[p + 1] == 'K' && tail[p + 2] == 5 && tail[p + 3] == 6) {
            record = p;
            break;
        }
    }
    if (record == std::string::npos)
        return false;
    // Turns the position in the tail into one in the file: with 100000 bytes and a record at 65535
    // in the tail, 34443 + 65535 gives 99978.
    const uint64_t recordOffset = size - tailSize + record;
    EntryReader tailBytes(tail.data(), tail.size());
    const uint16_t count = tailBytes.u16At(record + 10);
    const uint32_t directorySize = tailBytes.u32At(record + 12);
    const uint32_t directoryOffset = tailBytes.u32At(record + 16);

    // A field filled with ones says that the real value is in a ZIP64 record. The locator of that
    // record takes the 20 bytes just before the end record, hence the check that so many exist.
    bool zip64 = count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF;
    if (record >= 20 && tailBytes.u32At(record - 20) == zip64LocatorSignature)
        zip64 = true;
    if (zip64) {
        noteZipFault(shown, "ZIP64 archives are not supported, not used");
        return false;
    }
    // The sum is made in 64 bits so it cannot wrap. Passing this test also bounds directorySize by
    // the file's size before that much memory is allocated.
    if (uint64_t(directoryOffset) + directorySize > recordOffset) {
        noteZipFault(shown, "the central directory lies outside the file, not used");
        return false;
    }
    std::vector<uint8_t> directory(directorySize);
    if (readBytesAt(in, directoryOffset, directory.data(), directorySize) != directorySize)
        return false;

    int encrypted = 0;
    EntryReader central(directory.data(), directory.size());
    size_t p = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (!central.holds(p, centralHeaderSize))
            break;
        if (central.u32At(p) != centralSignature) {
            noteZipFault(shown, "damaged central directory, not used");
            entries.clear();
            return false;
        }
        const uint16_t flags = central.u16At(p + 8);
        const uint16_t nameLength = central.u16At(p + 28);
        // The name, the extra field and the entry comment follow the fixed header. Only the name
        // is read, so only the name has to fit.
        const size_t headerLength = centralHeaderSize + nameLength + central.u16At(p + 30) + central.u16At(p + 32);
        if (!central.holds(p, centralHeaderSize + nameLength)) {
            noteZipFault(shown, "damaged central directory, not used");
            entries.clear();
            return false;
        }
        ZipEntry entry;
        entry.method = central.u16At(p + 10);
        entry.compressedSize = central.u32At(p + 20);
        entry.uncompressedSize = central.u32At(p + 24);
        entry.offset = central.u32At(p + 42);
        // For example, attributes of 0x81A40000 give 0x81A4, a regular file with permissions 0644.
        if ((central.u16At(p + 4) >> 8) == 3) // made by a Unix system: the mode is in the high half
            entry.unixMode = central.u32At(p + 38) >> 16;
        std::string name(reinterpret_cast<const char*>(central.bytesAt(p + centralHeaderSize, nameLength)), nameLength);
        if (entry.compressedSize == 0xFFFFFFFF || entry.uncompressedSize == 0xFFFFFFFF || entry.offset == 0xFFFFFFFF) {
            noteZipFault(shown, "ZIP64 archives are not supported, not used");
            entries.clear();
            return false;
        }
        // Moves on before the skips below, so a folder or encrypted entry cannot stall the walk.
        // The clamp makes an overlong last header end the loop at the next holds test.
        p = std::min(directory.size(), p + headerLength);

        if (name.empty() || name.back() == '/')
            continue; // a folder
        if (flags & 1) {
            ++encrypted;
            continue;
        }
        entry.name = name;
        // The first entry of an index path wins. The key is built from name, not from entry.name,
        // because entry is being moved from in the same call.
        if (!entries.emplace(zipIndexPath(name), std::move(entry)).second)
            ++sameNameEntries;
    }
    if (encrypted > 0)
        logPlatformLine("[FILE] ZIP %s: %s left out", escapeControlCharacters(shown).c_str(),
                        countedWords(encrypted, "encrypted entry", "encrypted entries").c_str());
    return true;
}

// The pointer leads into the map, so it is good only until the next open or the end of the archive
// object.
const ZipEntry* ZipArchive::findEntry(const std::string& entryPath) const {
    auto found = entries.find(zipIndexPath(entryPath));
    return found == entries.end() ? nullptr : &found->second;
}

bool ZipArchive::readRaw(const ZipEntry& entry, ByteBuffer& out) const {
    out.clear();
    if (!checkRegularFile(path.string().c_str(), "FILE"))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const uint64_t size = fileSizeOf(in);
    uint8_t header[localHeaderSize];
    EntryReader local(header, localHeaderSize);
    // The signature check catches an offset that does not lead to a local header.
    if (readBytesAt(in, entry.offset, header, localHeaderSize) != localHeaderSize || local.u32At(0) != localSignature)
        return false;
    // The lengths come from the local header, whose extra field may differ from the central one. A
    // 10-byte name and a 28-byte extra field put the data 68 bytes after the entry's offset.
    const uint64_t dataOffset = entry.offset + localHeaderSize + local.u16At(26) + local.u16At(28);
    // Checked before the resize, so a wrong size cannot cause a huge allocation.
    if (dataOffset + entry.compressedSize > size || entry.compressedSize > maxZipEntrySize)
        return false;
    out.resize(entry.compressedSize); // left unset: the read fills every byte
    if (readBytesAt(in, dataOffset, out.data(), out.size()) == out.size())
        return true;
    out.clear();
    return false;
}

bool ZipArchive::readEntry(const ZipEntry& entry, ByteBuffer& out) const {
    out.clear();
    if (entry.uncompressedSize > maxZipEntrySize) {
        noteZipFault(path.string(), "an entry of %u bytes is too large, not read", entry.uncompressedSize);
        return false;
    }
    if (entry.method == 0) {
        if (entry.compressedSize != entry.uncompressedSize)
            return false;
        // Stored bytes are the content itself, so the raw read is the whole job.
        return readRaw(entry, out);
    }
    if (entry.method != 8) {
        noteZipFault(path.string(), "an entry uses compression method %u, not read", entry.method);
        return false;
    }
    // Deflate cannot expand more than about 1032 to 1: a larger recorded size is a lie, and is
    // refused before the output is allocated.
    if (uint64_t(entry.uncompressedSize) > uint64_t(entry.compressedSize) * 1032 + 1024) {
        noteZipFault(path.string(), "an entry claims %u bytes from %u, not read", entry.uncompressedSize,
                    entry.compressedSize);
        return false;
    }
    ByteBuffer packed;
    if (!readRaw(entry, packed))
        return false;

    // One spare byte: a stream that inflates to more than the recorded size shows up as a fault.
    out.resize(size_t(entry.uncompressedSize) + 1);
    z_stream z{};
    // Negative window bits select raw deflate without the zlib header and checksum, which is how
    // ZIP stores it.
    if (inflateInit2(&z, -15) != Z_OK) {
        out.clear();
        return false;
    }
    z.next_in = packed.data();
    z.avail_in = uInt(packed.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // Input and output are both complete in memory, so one finishing call must reach the end of
    // the stream.
    const int result = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (result != Z_STREAM_END || produced != entry.uncompressedSize) {
        noteZipFault(path.string(), "an entry does not inflate to its recorded size, not read");
        out.clear();
        return false;
    }
    // Drops the spare byte.
    out.resize(entry.uncompressedSize);
    return true;
}

// Files come out in the order of their index paths, under the names the archive spells.
bool listZipFiles(const fs::path& archive, std::vector<ZipFileInfo>& files, std::string* why) {
    files.clear();
    lastZipFault.clear();
    ZipArchive zip;
    if (!zip.open(archive))
        return failWithReason(why, "not a ZIP archive that can be used");
    if (zip.sameNameEntries > 0) {
        noteZipFault(archive.string(), "two entries share a name (letters compared in any case), not used");
        return failWithReason(why, "");
    }
    for (const auto& [key, entry] : zip.entries)
        files.push_back({entry.name, entry.unixMode, entry.uncompressedSize});
    return true;
}

// The same buffer serves every entry, so take must copy what it wants to keep. A failure partway
// leaves the earlier files already handed over; undoing them is the caller's task.
bool readZipFiles(const fs::path& archive, const std::function<bool(const ZipFileInfo& file, const ByteBuffer& bytes)>& take,
                  std::string* why) {
    lastZipFault.clear();
    ZipArchive zip;
    if (!zip.open(archive))
        return failWithReason(why, "not a ZIP archive that can be used");
    if (zip.sameNameEntries > 0)
        return failWithReason(why, "two entries share a name (letters compared in any case), not used");
    ByteBuffer bytes;
    for (const auto& [key, entry] : zip.entries) {
        if (!zip.readEntry(entry, bytes))
            return failWithReason(why, "an entry cannot be read");
        if (!take({entry.name, entry.unixMode, entry.uncompressedSize}, bytes)) {
            lastZipFault.clear(); // the taker says why itself
            return failWithReason(why, "an entry was refused");
        }
    }
    return true;
}
