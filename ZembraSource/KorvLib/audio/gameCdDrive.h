// The first game's CD in a drive. On this system a CD is a mounted ISO 9660 or UDF volume: the
// mount table names it, its label comes from the volume's primary descriptor when the device can be
// read, else from the mount folder's name. Its audio tracks cannot be played by the drive.
#pragma once
#include <filesystem>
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
// The mount folder of the first volume of the table labelled kGameCdLabel, empty when none.
std::string findGameCdInMountTable(std::string_view mountTable);

// Once per process, from the system's mount table: whether the game CD is mounted, and where.
// Safe from any thread; the results are published by the once-flag to every caller.
bool findGameCd();
const std::string& getGameCdMountFolder();
// The drive's own play commands: not available on this system (logged once); always false.
bool playCdTrackOnDrive(int track);
