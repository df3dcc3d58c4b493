// The first game's CD in a drive. On this system a CD is a mounted ISO 9660 or UDF volume: the
// mount table names it and its device, its label comes from the volume's primary descriptor when
// the device can be read, else from the mount folder's name. Its audio tracks are read from the
// device's sectors and play as a CD image's do.
#pragma once
#include "audio/cdTrackSource.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The label the first game's CD carries (compared without case).
constexpr const char* kGameCdLabel = "VELDRCD";

struct MountedVolume {
    std::string device;
    std::string folder;
    std::string type;
};

// The ISO 9660 and UDF volumes of a mount table's text (fields with their octal escapes undone).
std::vector<MountedVolume> parseMountTable(std::string_view text);
// The volume identifier of an ISO 9660 primary descriptor (at byte 32768 of the device or image),
// blanks trimmed; empty when it cannot be read.
std::string readVolumeLabel(const std::filesystem::path& device);
// The first volume of the table labelled kGameCdLabel; empty device and folder when none.
MountedVolume findGameCdInMountTable(std::string_view mountTable);

// Once per process, from the system's mount table: whether the game CD is mounted, and where.
// Safe from any thread; the results are published by the once-flag to every caller.
bool findGameCd();
const std::string& getGameCdMountFolder();
// The device of the drive that holds it (empty when none).
const std::string& getGameCdDevice();
// Audio track n of the disc in the drive at `device`, read from the drive as it plays; null with a
// log line when the drive cannot be read or has no such audio track.
std::unique_ptr<CdTrackSource> createDriveTrackSource(const std::string& device, int track);
