// Finding the first game's CD among the mounted volumes, and its audio tracks in the drive.
#include "audio/gameCdDrive.h"

#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Looks for the game's CD among the mounted volumes and turns an audio track of a drive into a
// playable source. findGameCd reads the system's mount table once, keeps the optical volumes,
// compares their labels and stores the match in gameCd, from which the two getters answer.
// createDriveTrackSource is independent of that search: it takes a device, looks up the track's
// sectors and hands out a reader, which maps byte ranges to whole-sector reads through
// readDriveBytes.
std::once_flag gameCdOnce;
MountedVolume gameCd;

// A mount table field: "\040" and the like stand for the characters they code.
std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // For "\040" this gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A first digit of at most 3 keeps
        // the value within a byte, and a backslash with fewer than three characters after it is
        // copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' &&
            field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        at = line.find_first_not_of(kBlanks, at);
        if (at == std::string_view::npos)
            break;
        size_t end = line.find_first_of(kBlanks, at);
        if (end == std::string_view::npos)
            end = line.size();
        // The fields are views into the line, so they hold only as long as the text given to
        // parseMountTable does.
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

} // namespace

std::vector<MountedVolume> parseMountTable(std::string_view text) {
    std::vector<MountedVolume> volumes;
    for (std::string_view line : splitLines(text)) {
        const std::vector<std::string_view> fields = splitFields(line);
        // The device, folder and type are the first three fields; a shorter line is skipped and
        // later fields are ignored.
        if (fields.size() < 3)
            continue;
        const std::string type = toLowerAscii(std::string(fields[2]));
        if (type != "iso9660" && type != "udf")
            continue;
        volumes.push_back({unescapeMountField(fields[0]), unescapeMountField(fields[1]), type});
    }
    return volumes;
}

std::string readVolumeLabel(const std::filesystem::path& device) {
    std::ifstream in(device, std::ios::binary);
    // 72 bytes are just enough: the label takes 32 bytes from offset 40.
    char sector[72] = {};
    if (!in || !in.seekg(32768) || !in.read(sector, sizeof sector))
        return {};
    // Type 1 with the identifier "CD001" marks a primary volume descriptor; anything else there
    // counts as no label.
    if (sector[0] != 1 || std::string_view(sector + 1, 5) != "CD001")
        return {};
    // The length of 2 is given because the set contains a zero byte, at which a plain literal
    // would end.
    return std::string(trimText(std::string_view(sector + 40, 32), std::string_view(" \0", 2)));
}

MountedVolume findGameCdInMountTable(std::string_view mountTable) {
    for (const MountedVolume& volume : parseMountTable(mountTable)) {
        std::string label = readVolumeLabel(volume.device);
        // A device that cannot be read, or has no such descriptor, falls back to the last part of
        // its mount folder: "/media/VELDRCD" gives "VELDRCD".
        if (label.empty())
            label = std::filesystem::path(volume.folder).filename().string();
        if (equalsNoCase(label, kGameCdLabel))
            return volume;
    }
    return {};
}

bool findGameCd() {
    // A failed search is remembered as well, so a disc mounted after the first call is not found
    // by this process.
    std::call_once(gameCdOnce, [] {
        std::ifstream table("/proc/self/mounts", std::ios::binary);
        if (!table)
            return;
        std::stringstream text;
        text << table.rdbuf();
        gameCd = findGameCdInMountTable(text.str());
        if (!gameCd.folder.empty())
            std::printf("[AL] Detected VELD1 CD (%s) in %s\n", kGameCdLabel, escapeControlCharacters(gameCd.folder).c_str());
    });
    return !gameCd.folder.empty();
}

// Runs the search itself, so the getters need no earlier call to findGameCd. gameCd does not
// change after that, which keeps the returned reference good.
const std::string& getGameCdMountFolder() {
    findGameCd();
    return gameCd.folder;
}

const std::string& getGameCdDevice() {
    findGameCd();
    return gameCd.device;
}

namespace {

// Bytes of the drive's disc at a byte offset (sector x 2352 + byte), read a second of sectors at a time.
size_t readDriveBytes(CdDrive& drive, int64_t offset, uint8_t* out, size_t size) {
    constexpr int64_t kSectorsAtOnce = 75;
    std::vector<uint8_t> sectors;
    size_t done = 0;
    while (done < size) {
        const int64_t at = offset + int64_t(done);
        const int64_t skip = at % kCdAudioSectorBytes;
        // Rounds up to the sectors that cover the range. Offset 3000 with 4000 bytes left starts
        // in sector 1 with 648 bytes to skip, and (648 + 4000 + 2351) / 2352 gives 2 sectors.
        const int64_t wanted = std::min<int64_t>(kSectorsAtOnce, (skip + int64_t(size - done) + kCdAudioSectorBytes - 1) / kCdAudioSectorBytes);
        sectors.resize(size_t(wanted * kCdAudioSectorBytes));
        const int got = readCdDriveAudio(drive, int32_t(at / kCdAudioSectorBytes), int(wanted), sectors.data());
        // The skipped head does not count: 2 sectors read give 4704 - 648 = 4056 bytes, cut to the
        // 4000 wanted. When no sector was read the result is not positive and the loop ends.
        const int64_t usable = std::min<int64_t>(int64_t(got) * kCdAudioSectorBytes - skip, int64_t(size - done));
        if (usable <= 0)
            break;
        std::memcpy(out + done, sectors.data() + skip, size_t(usable));
        done += size_t(usable);
        // Fewer sectors than asked for end the read; the bytes that did arrive are kept and
        // counted.
        if (got < wanted)
            break;
    }
    return done;
}

} // namespace

std::unique_ptr<CdTrackSource> createDriveTrackSource(const std::string& device, int track) {
    std::shared_ptr<CdDrive> drive = openCdDrive(device);
    if (!drive)
        return nullptr;
    const std::vector<CdDriveTrack> tracks = readCdDriveTracks(*drive);
    const auto found = std::find_if(tracks.begin(), tracks.end(), [track](const CdDriveTrack& t) { return t.number == track; });
    // endSector is the sector after the last one, so a track whose end equals its start is empty
    // and is refused like a data track.
    if (found == tracks.end() || !found->audio || found->endSector <= found->firstSector) {
        if (!tracks.empty())
            std::printf("[AL] CD drive %s: no audio track %d on its disc of %s\n", escapeControlCharacters(device).c_str(), track,
                        countedWords(static_cast<long long>(tracks.size()), "track", "tracks").c_str());
        return nullptr;
    }
    // The sectors are read as the track plays (ioctl reads name their sector: the instances and
    // their read-ahead threads share the open drive).
    CdMediumOpener open = [drive]() -> CdBytesReader {
        // Each reader holds a share of the drive, so it stays open as long as a source, or a
        // reader made from it, still exists.
        return [drive](int64_t offset, uint8_t* out, size_t size) { return readDriveBytes(*drive, offset, out, size); };
    };
    return std::make_unique<CdTrackSource>(std::move(open), int64_t(found->firstSector) * kCdAudioSectorBytes,
                                           int64_t(found->endSector) * kCdAudioSectorBytes);
}
