#include "data/data.h"
#include "data/pakArchive.h"

#include "data/dataFile.h"
#include "data/dataFolders.h"
#include "data/deflateDecoder.h"
#include "data/entryReader.h"
#include "data/implodeDecoder.h"
#include "platform/platform.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

thread_local int32_t loadedFileSize = 0;

namespace {

// An open archive with every read bounded by the file's size.
struct PakFile {
    DataFile file;
    int64_t size = 0;

    bool open(const char* name) {
        if (!name || !file.open((std::string(name) + ".PAK").c_str()))
            return false;
        size = file.getSize();
        // Entry offsets are 32-bit: bytes past 4 GiB cannot belong to the archive, and one that
        // large is not one of the games'.
        if (size > int64_t(UINT32_MAX)) {
            std::printf("[PAK] Error: %s.PAK is %lld bytes, larger than a PAK archive can address: not read\n", name,
                        static_cast<long long>(size));
            file.close();
            size = 0;
            return false;
        }
        return true;
    }
    // Reads exactly count bytes at position; false when they are not all in the file.
    bool readAt(int64_t position, void* destination, size_t count) {
        if (position < 0 || position > size || int64_t(count) > size - position)
            return false;
        file.seek(position, 0);
        return file.read(destination, count) == count;
    }
    bool readU32(int64_t position, uint32_t& value) {
        uint8_t b[4];
        if (!readAt(position, b, 4))
            return false;
        value = EntryReader(b, sizeof b).u32();
        return true;
    }
};

// Number of entries: the table runs from byte 4 to the first entry, and zero slots at its end are
// not entries. The table is clamped to what the file can hold.
int countEntries(PakFile& pak) {
    uint32_t first;
    if (!pak.readU32(4, first) || first < 8)
        return 0;
    const int64_t fits = (pak.size - 4) / 4;
    const int64_t slots = std::min<int64_t>(int64_t(first >> 2) - 1, fits);
    std::vector<uint8_t> table(size_t(slots) * 4);
    if (!pak.readAt(4, table.data(), table.size()))
        return 0;
    int64_t count = slots;
    while (count > 0) {
        const uint8_t* slot = &table[size_t(count - 1) * 4];
        if (slot[0] | slot[1] | slot[2] | slot[3])
            break;
        --count;
    }
    return int(count);
}

uint32_t sizeRule(uint32_t size) { return size >= 1 && size <= kPakMaxEntrySize ? size : 4096; }

enum class HeaderRead { Ok, Unreadable, LargerThanFile };

// Reads the entry's header and applies the size rule; dataStart is where its data begins.
// Unreadable when any part of the header lies outside the file; LargerThanFile when the stored size,
// taken as written, is more than the whole file holds (a damaged header: nothing is allocated).
HeaderRead readEntryHeader(PakFile& pak, int index, PakEntryHeader& header, int64_t& dataStart) {
    uint32_t offset;
    if (!pak.readU32(4 * int64_t(index) + 4, offset))
        return HeaderRead::Unreadable;
    int64_t position = offset;
    if (!pak.readU32(position, header.extraSize))
        return HeaderRead::Unreadable;
    position += header.extraSize ? int64_t(header.extraSize) : 4;
    uint8_t b[12];
    if (!pak.readAt(position, b, sizeof b))
        return HeaderRead::Unreadable;
    EntryReader fields(b, sizeof b);
    header.packedSize = fields.u32();
    header.unpackedSize = fields.u32();
    header.compressionFlag = fields.u8();
    header.info = fields.u8();
    header.nameLength = fields.s16();
    position += sizeof b + header.nameLength; // the name is never used: skip it (backwards when negative)
    if (position < 0 || position > pak.size)
        return HeaderRead::Unreadable;
    if (sizeRule(header.packedSize) == header.packedSize && int64_t(header.packedSize) > pak.size)
        return HeaderRead::LargerThanFile;
    header.packedSize = sizeRule(header.packedSize);
    header.unpackedSize = sizeRule(header.unpackedSize);
    dataStart = position;
    return HeaderRead::Ok;
}

int deliveredSize(const PakEntryHeader& header) {
    switch (header.compressionFlag) {
    case 0: return int(header.packedSize);
    case 1:
    case 4: return int(header.unpackedSize);
    default: return 0;
    }
}

// The archive is opened once per call: the count for the warning comes from the same open file.
void warnIndex(const char* function, const char* name, int index, PakFile& pak) {
    const int numFiles = pak.file.isOpen() ? countEntries(pak) : 0;
    if (index < 0 || index >= numFiles)
        std::printf("[PAK] Warning: DOS buffer skipover - %s index %d for '%s' (numFiles=%d)\n", function, index,
                    name ? name : "", numFiles);
}

// Bytes that an entry of an unknown method loads as: a buffer that holds none of its data.
constexpr size_t kUnknownMethodBytes = 4096;

bool isKnownMethod(uint8_t method) { return method == 0 || method == 1 || method == 4; }

void warnUnknownMethod(uint8_t method) {
    std::printf("[PAK] Warning: DOS buffer skipover - unknown compressionFlag %d\n", int(int8_t(method)));
}

// The bytes of an entry whose header was read from the open archive, decoded as far as its data
// goes (what a decoder does not produce reads as zeros, with one log line); null with a log line
// when no buffer can be had or the data cannot be read.
uint8_t* loadEntryData(PakFile& pak, const char* name, int index, const PakEntryHeader& header, int64_t dataStart) {
    const uint8_t method = header.compressionFlag;
    if (!isKnownMethod(method)) {
        warnUnknownMethod(method);
        uint8_t* none = static_cast<uint8_t*>(std::calloc(kUnknownMethodBytes, 1));
        if (!none)
            std::printf("[PAK] Error: no memory for entry %d of '%s' (%zu bytes)\n", index, name, kUnknownMethodBytes);
        return none;
    }
    uint8_t* packed = static_cast<uint8_t*>(std::calloc(header.packedSize, 1));
    if (!packed) {
        std::printf("[PAK] Error: no memory for entry %d of '%s' (%u bytes)\n", index, name, header.packedSize);
        return nullptr;
    }
    // Data cut short by the end of the file is read as far as it goes; the rest stays 0, and the
    // log says so (a truncated archive would otherwise give damaged entries without a word).
    const int64_t present = std::min<int64_t>(header.packedSize, pak.size - dataStart);
    if (present < int64_t(header.packedSize))
        std::printf("[PAK] Warning: entry %d of '%s' is cut short by the end of the file: %lld of its %s, the rest "
                    "read as zeros\n",
                    index, name, static_cast<long long>(present), countedWords(header.packedSize, "byte", "bytes").c_str());
    if (!pak.readAt(dataStart, packed, size_t(present))) {
        std::printf("[PAK] Error: entry %d of '%s' could not be read\n", index, name);
        std::free(packed);
        return nullptr;
    }
    if (method == 0)
        return packed;
    uint8_t* result = static_cast<uint8_t*>(std::calloc(header.unpackedSize, 1));
    if (!result) {
        std::printf("[PAK] Error: no memory for entry %d of '%s' (%u bytes)\n", index, name, header.unpackedSize);
        std::free(packed);
        return nullptr;
    }
    const uint32_t decoded = method == 1 ? explodePakEntry(packed, result, header.packedSize, header.unpackedSize, header.info)
                                         : inflatePakEntry(packed, result, header.packedSize, header.unpackedSize);
    std::free(packed);
    // The entry is used as the decoder left it, as in the games; past what it delivered the bytes
    // read as zeros rather than as whatever a stopped decoder wrote there.
    if (decoded < header.unpackedSize) {
        std::memset(result + decoded, 0, header.unpackedSize - decoded);
        std::printf("[PAK] Warning: entry %d of '%s' decodes to %u of its %s (method %d), the rest read as zeros\n", index, name,
                    decoded, countedWords(header.unpackedSize, "byte", "bytes").c_str(), int(method));
    }
    return result;
}

// Says why an entry's header cannot be used; false when it can.
bool refusedHeader(HeaderRead read, const char* name, int index, const PakEntryHeader& header) {
    switch (read) {
    case HeaderRead::Ok: return false;
    case HeaderRead::Unreadable: std::printf("[PAK] Error: entry %d of '%s' has no readable header\n", index, name); break;
    case HeaderRead::LargerThanFile:
        std::printf("[PAK] Error: entry %d of '%s' declares %s, more than the file holds\n", index, name,
                    countedWords(header.packedSize, "byte", "bytes").c_str());
        break;
    }
    return true;
}

// One open of the archive: the entry's size, and its bytes when the size is above 0 and below
// sizeLimit. `function` names the caller in the index warning. A header that cannot be used is
// logged when the bytes are asked for (a size alone is asked quietly).
PakEntry readPakEntry(const char* function, const char* name, int index, uint32_t sizeLimit) {
    PakEntry entry;
    PakFile pak;
    const bool opened = pak.open(name);
    warnIndex(function, name, index, pak);
    if (!opened)
        return entry;
    PakEntryHeader header;
    int64_t dataStart = 0;
    const HeaderRead read = readEntryHeader(pak, index, header, dataStart);
    if (read != HeaderRead::Ok) {
        if (sizeLimit > 0)
            refusedHeader(read, name, index, header);
        return entry;
    }
    entry.readable = true;
    entry.size = deliveredSize(header);
    if (entry.size > 0 && uint32_t(entry.size) < sizeLimit)
        entry.bytes = loadEntryData(pak, name, index, header, dataStart);
    else if (!isKnownMethod(header.compressionFlag) && sizeLimit > 0)
        warnUnknownMethod(header.compressionFlag); // its size is 0, so nothing is loaded: the line all the same
    return entry;
}

} // namespace

int getPakNumFiles(const char* name) {
    PakFile pak;
    if (!pak.open(name))
        return 0;
    return countEntries(pak);
}

int getPakSize(const char* name, int index) { return readPakEntry("getPakSize", name, index, 0).size; }

uint8_t* loadPak(const char* name, int index, int* size) {
    if (size)
        *size = 0;
    PakFile pak;
    const bool opened = pak.open(name);
    warnIndex("loadPak", name, index, pak);
    if (!opened)
        return nullptr;
    PakEntryHeader header;
    int64_t dataStart;
    if (refusedHeader(readEntryHeader(pak, index, header, dataStart), name, index, header))
        return nullptr;
    uint8_t* result = loadEntryData(pak, name, index, header, dataStart);
    if (result && size)
        *size = deliveredSize(header);
    return result;
}

PakEntry loadPakEntry(const char* name, int index, uint32_t sizeLimit) { return readPakEntry("loadPak", name, index, sizeLimit); }

bool loadPakInto(const char* name, int index, void* destination, size_t capacity) {
    int size = 0;
    uint8_t* bytes = loadPak(name, index, &size);
    if (!bytes)
        return false;
    if (size_t(size) > capacity) {
        std::printf("[PAK] Error: entry %d of '%s' (%s) does not fit in %s\n", index, name,
                    countedWords(size, "byte", "bytes").c_str(), countedWords(capacity, "byte", "bytes").c_str());
        std::free(bytes);
        return false;
    }
    std::memcpy(destination, bytes, size_t(size));
    std::free(bytes);
    return true;
}

uint8_t* loadPakOrExit(const char* name, int index, int* size) {
    uint8_t* bytes = loadPak(name, index, size);
    if (!bytes)
        fatalFileError(name);
    return bytes;
}

uint8_t* loadFile(const char* name, int* size) {
    DataFile file;
    if (!file.open(name))
        fatalFileError(name);
    const int64_t fullLength = file.getSize();
    if (fullLength > maxDataFileBytes) {
        std::printf("[FILE] Error: %s is %lld bytes, too large to be a file of the game\n", name,
                    static_cast<long long>(fullLength));
        fatalFileError(name);
    }
    const int32_t length = int32_t(std::max<int64_t>(fullLength, 0));
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size_t(length) + 1));
    if (!bytes || file.read(bytes, size_t(length)) != size_t(length))
        fatalFileError(name);
    loadedFileSize = length;
    if (size)
        *size = length;
    return bytes;
}

void fatalFileError(const char* name) {
    name = name ? name : "";
    fatalFileErrorSaying(
        name, std::string("a file of the game is missing or damaged: ") + name + " (data in " + describeDataPlace() + ")",
        "Copy the game's files again, from its disc or its store installation, into that folder.");
}

void fatalFileErrorSaying(const char* name, const std::string& reason, const std::string& advice) {
    std::printf("[FILE] Error: %s\n", name);
    std::fflush(stdout);
    char text[512];
    std::snprintf(text, sizeof text,
                  "A file of the game is missing or cannot be read: %s\n\nCheck the game folder chosen in the launcher.", name);
    endWithError("Orvane: Newlume", text, reason, advice);
}
