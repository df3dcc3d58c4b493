// Finding the first game's CD among the mounted volumes.
#include "audio/gameCdDrive.h"

#include "data/data.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

std::once_flag gameCdOnce;
std::string gameCdMountFolder;
std::once_flag drivePlayOnce;

// A mount table field: "\040" and the like stand for the characters they code.
std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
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
    char sector[72] = {};
    if (!in || !in.seekg(32768) || !in.read(sector, sizeof sector))
        return {};
    if (sector[0] != 1 || std::string_view(sector + 1, 5) != "CD001")
        return {};
    return std::string(trimText(std::string_view(sector + 40, 32), std::string_view(" \0", 2)));
}

std::string findGameCdInMountTable(std::string_view mountTable) {
    for (const MountedVolume& volume : parseMountTable(mountTable)) {
        std::string label = readVolumeLabel(volume.device);
        if (label.empty())
            label = std::filesystem::path(volume.folder).filename().string();
        if (equalsNoCase(label, kGameCdLabel))
            return volume.folder;
    }
    return {};
}

bool findGameCd() {
    std::call_once(gameCdOnce, [] {
        std::ifstream table("/proc/self/mounts", std::ios::binary);
        if (!table)
            return;
        std::stringstream text;
        text << table.rdbuf();
        gameCdMountFolder = findGameCdInMountTable(text.str());
        if (!gameCdMountFolder.empty())
            std::printf("[AL] Detected VELD1 CD (%s) in %s\n", kGameCdLabel, gameCdMountFolder.c_str());
    });
    return !gameCdMountFolder.empty();
}

const std::string& getGameCdMountFolder() {
    findGameCd();
    return gameCdMountFolder;
}

bool playCdTrackOnDrive(int) {
    std::call_once(drivePlayOnce, [] {
        std::printf("[AL] The CD drive's play commands are not available here: track files and images serve\n");
    });
    return false;
}
