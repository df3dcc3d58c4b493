/*
 * Reads files out of a CD image without mounting it. Opening the image finds the sector layout,
 * walks the directories and fills a map from upper-case "FOLDER/NAME" keys to extents; lookups
 * then use the map alone, and reading a file opens the image again. The layout chosen while
 * opening enters every later offset calculation, so the other calls depend on a successful open.
 * Extents are checked against the image's size before memory is set aside for them.
 */
#include "data/data.h"
#include "data/cdImage.h"
#include "platform/platform.h"

#include "data/entryReader.h"
#include "data/folderListing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The distance from one sector to the next, and where the 2048 user-data bytes begin inside a
// sector.
struct SectorLayout {
    int32_t sectorSize;
    int32_t dataOffset;
};
// Raw Mode 1, raw Mode 2 Form 1, plain ISO: tried in this order.
constexpr SectorLayout sectorLayouts[] = {{2352, 16}, {2352, 24}, {2048, 0}};

constexpr uint32_t logicalSector = 2048;
// Directories of the games' discs are a few kilobytes; a damaged record must not make the walk
// read the image over and over.
constexpr uint32_t maxDirectoryBytes = 8u << 20;
// Bounds the directory bytes of one whole walk, where the limit above bounds a single directory.
constexpr uint64_t maxWalkBytes = 64u << 20;

// The state is cleared first because a stream that has failed refuses to seek. An unknown size
// becomes 0, which makes every non-empty extent count as outside. The read position moves, so
// readers must seek afterwards.
uint64_t streamSize(std::istream& image) {
    image.clear();
    image.seekg(0, std::ios::end);
    std::streamoff end = image.tellg();
    return end < 0 ? 0 : uint64_t(end);
}

// Upper-cased like the names stored by walkDirectory, so lookups ignore case: "data" and
// "intro.voc" give "DATA/INTRO.VOC".
std::string keyOf(const std::string& folder, const std::string& name) { return toUpperAscii(folder) + "/" + toUpperAscii(name); }

} // namespace

// What one walk of the directories has seen: the bound on a damaged image's walk.
struct CdImage::Walk {
    uint64_t imageSize = 0;
    uint64_t directoryBytesRead = 0;
    int outsideRecords = 0;
    bool budgetLogged = false;
};

// Only the user data of the last sector has to be present, not the bytes after it. With 2352-byte
// sectors and offset 16, 3000 bytes at sector 10 take 2 sectors and end at 2352 * 11 + 16 + 2048 =
// 27936. An empty extent passes wherever it points.
bool CdImage::extentInsideImage(uint32_t sector, uint32_t size, uint64_t imageSize) const {
    if (size == 0)
        return true;
    uint64_t sectors = (uint64_t(size) + logicalSector - 1) / logicalSector;
    uint64_t lastEnd = uint64_t(sectorSize) * (uint64_t(sector) + sectors - 1) + uint64_t(dataOffset) + logicalSector;
    return lastEnd <= imageSize;
}

// Here count is in bytes while first is a sector number. The extent test precedes the allocation,
// so a damaged size cannot ask for more memory than the image could fill.
bool CdImage::readSectors(std::istream& image, uint32_t first, uint32_t count, std::vector<uint8_t>& out) const {
    if (!extentInsideImage(first, count, streamSize(image))) {
        out.clear();
        return false;
    }
    out.assign(count, 0);
    return readUserData(image, first, count, out.data());
}

// Does no bounds check of its own: callers test the extent first and provide count bytes at
// destination. A short read returns false and may leave part of the destination written.
bool CdImage::readUserData(std::istream& image, uint32_t first, uint32_t count, uint8_t* destination) const {
    if (count == 0)
        return true;
    if (sectorSize == int32_t(logicalSector)) {
        // Plain image: the user data lies end to end and is read straight into the destination.
        image.clear();
        image.seekg(std::streamoff(uint64_t(first) * logicalSector + uint64_t(dataOffset)));
        image.read(reinterpret_cast<char*>(destination), std::streamsize(count));
        return uint64_t(image.gcount()) == count;
    }

    // Raw sectors: read runs of whole sectors, small enough to stay in the processor's cache, and
    // keep the 2048 user-data bytes of each.
    constexpr uint64_t sectorsPerRun = 64;
    const uint64_t sectors = (uint64_t(count) + logicalSector - 1) / logicalSector;
    ByteBuffer run;
    uint64_t copied = 0;
    for (uint64_t k = 0; k < sectors; k += sectorsPerRun) {
        const uint64_t n = std::min(sectorsPerRun, sectors - k);
        // The run starts at the first sector's user data and stops at the end of the last one's.
        // For 3000 bytes in 2352-byte sectors that is 2352 + 2048 = 4400 bytes, from which 2048
        // are copied at offset 0 and 952 at offset 2352.
        const uint64_t length = (n - 1) * uint64_t(sectorSize) + logicalSector;
        run.resize(length);
        image.clear();
        image.seekg(std::streamoff(uint64_t(sectorSize) * (first + k) + uint64_t(dataOffset)));
        image.read(reinterpret_cast<char*>(run.data()), std::streamsize(length));
        if (uint64_t(image.gcount()) != length)
            return false;
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t part = std::min<uint64_t>(logicalSector, count - copied);
            std::memcpy(destination + copied, run.data() + i * uint64_t(sectorSize), part);
            copied += part;
        }
    }
    return true;
}

// The old index is dropped first, so a failed open leaves no files to find. The cue sheet is
// optional and does not affect the result, but an image in which no file was indexed counts as a
// failure.
bool CdImage::open(const fs::path& imagePath, const fs::path& cuePath) {
    path = imagePath;
    files.clear();
    tracks.clear();

    if (!checkRegularFile(imagePath.string().c_str(), "CD"))
        return false;
    std::ifstream image(imagePath, std::ios::binary);
    if (!image)
        return false;

    std::vector<uint8_t> descriptor;
    bool found = false;
    for (const SectorLayout& layout : sectorLayouts) {
        // The members are set before the attempt because readSectors computes its offsets from
        // them; the layout that matches simply stays in place.
        sectorSize = layout.sectorSize;
        dataOffset = layout.dataOffset;
        // ISO 9660 keeps its volume descriptors from sector 16 on, with the identifier "CD001"
        // after the type byte.
        if (readSectors(image, 16, logicalSector, descriptor) && std::memcmp(descriptor.data() + 1, "CD001", 5) == 0) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;

    EntryReader volume(descriptor.data(), descriptor.size());
    // The root's directory record is embedded at byte 156 of the descriptor, so these are the same
    // fields at 2 and 10 that walkDirectory reads from each record.
    const uint32_t rootSector = volume.u32At(158);
    const uint32_t rootSize = volume.u32At(166);
    std::vector<uint8_t> root;
    if (rootSize > maxDirectoryBytes || !readSectors(image, rootSector, rootSize, root))
        return false;

    scanDirectory(root, image);
    if (!cuePath.empty())
        parseCue(cuePath);
    return !files.empty();
}

// The root is already in memory, so its size is charged to the walk's budget here. Records outside
// the image are counted during the walk and reported in one line.
void CdImage::scanDirectory(const std::vector<uint8_t>& root, std::istream& image) {
    Walk walk;
    walk.imageSize = streamSize(image);
    walk.directoryBytesRead = root.size();
    walkDirectory(root, image, 0, "", walk);
    if (walk.outsideRecords > 0)
        logPlatformLine("[FILE] CD image %s: %s skipped", escapeControlCharacters(path.string()).c_str(),
                        countedWords(walk.outsideRecords, "directory record points outside the image and was",
                                     "directory records point outside the image and were")
                            .c_str());
}

void CdImage::walkDirectory(const std::vector<uint8_t>& bytes, std::istream& image, int level, const std::string& prefix,
                            Walk& walk) {
    EntryReader directory(bytes.data(), bytes.size());
    size_t p = 0;
    while (p < bytes.size()) {
        const uint8_t length = directory.u8At(p);
        if (length == 0) {
            // A zero length is padding, because records do not cross sector boundaries; from 2000
            // the walk goes on at 2048.
            p = (p / logicalSector + 1) * logicalSector;
            continue;
        }
        EntryReader record = directory.range(p, length);
        if (record.size < length)
            break;
        // Advancing before the checks below lets each of them use continue without meeting the
        // same record again.
        p += length;
        const uint8_t nameLength = record.u8At(32);
        // A record too short for its fixed fields and name is damage: the rest of this directory
        // is not trusted.
        if (length < 33 || 33u + nameLength > length)
            break;
        // The one-byte names 0 and 1 stand for the directory itself and its parent; following them
        // would lead the walk in circles.
        if (nameLength == 0 || (nameLength == 1 && record.u8At(33) <= 1))
            continue;

        std::string name(reinterpret_cast<const char*>(record.bytesAt(33, nameLength)), nameLength);
        // Cuts the version suffix: "INTRO.VOC;1" becomes "INTRO.VOC".
        name = toUpperAscii(name.substr(0, name.find(';')));
        const bool isDirectory = (record.u8At(25) & 2) != 0;
        const uint32_t extent = record.u32At(2);
        const uint32_t size = record.u32At(10);
        // "NAME." is how the disc writes a file without extension.
        if (!isDirectory && name.size() > 1 && name.back() == '.')
            name.pop_back();
        if (name.empty())
            continue;

        if (!extentInsideImage(extent, size, walk.imageSize)) {
            ++walk.outsideRecords;
            continue;
        }
        if (isDirectory) {
            // The root is level 0, so files are found at most two folders deep, which also ends
            // any cycle between damaged directories.
            if (level >= 2)
                continue;
            // The size is tested before it is charged and read, and a smaller directory later on
            // can still fit the budget.
            if (size > maxDirectoryBytes || walk.directoryBytesRead + size > maxWalkBytes) {
                if (!walk.budgetLogged)
                    logPlatformLine("[FILE] CD image %s: directories too large, the rest is skipped",
                                    escapeControlCharacters(path.string()).c_str());
                walk.budgetLogged = true;
                continue;
            }
            walk.directoryBytesRead += size;
            std::vector<uint8_t> sub;
            if (!readSectors(image, extent, size, sub))
                continue;
            walkDirectory(sub, image, level + 1, prefix + name + "/", walk);
        } else if (level >= 1) {
            // Files directly in the root are left out. A repeated name replaces the earlier
            // extent.
            files[prefix + name] = CdFileExtent{extent, size};
        }
    }
}

bool CdImage::hasFile(const std::string& folder, const std::string& name) const { return files.count(keyOf(folder, name)) != 0; }

// Returns -1 for a missing file, which keeps it distinct from an empty one with size 0.
int64_t CdImage::getFileSize(const std::string& folder, const std::string& name) const {
    auto found = files.find(keyOf(folder, name));
    return found == files.end() ? -1 : int64_t(found->second.size);
}

bool CdImage::readFile(const std::string& folder, const std::string& name, ByteBuffer& out) const {
    out.clear();
    auto found = files.find(keyOf(folder, name));
    if (found == files.end())
        return false;
    if (!checkRegularFile(path.string().c_str(), "CD"))
        return false;
    std::ifstream image(path, std::ios::binary);
    const CdFileExtent& extent = found->second;
    // The extent is tested again because the image on disk may have changed since it was indexed.
    if (!image || !extentInsideImage(extent.sector, extent.size, streamSize(image)))
        return false;
    out.resize(extent.size); // left unset: the read fills every byte
    if (!readUserData(image, extent.sector, extent.size, out.data())) {
        out.clear();
        return false;
    }
    return true;
}

// The map is sorted, so all keys with the prefix are neighbours. The slash keeps "DATA" from
// matching "DATA2", and files of a subfolder appear as "SUB/NAME".
std::vector<std::string> CdImage::listFiles(const std::string& folder) const {
    std::vector<std::string> names;
    const std::string prefix = toUpperAscii(folder) + "/";
    for (auto it = files.lower_bound(prefix); it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        names.push_back(it->first.substr(prefix.size()));
    return names;
}

// Gives 0 after an open without a cue path, since tracks is then left empty.
int CdImage::countAudioTracks() const {
    return int(std::count_if(tracks.begin(), tracks.end(), [](const CueTrack& t) { return t.audio; }));
}
