// The fifth game's Windows edition: entry 0 of each camera archive lists, per camera, the entries
// of its picture, light, masks and 640 x 400 2D animations. Read once per archive; the export tools
// read the table from their own threads, hence the lock.
#include "render/render.h"

#include "data/data.h"
#include "data/entryReader.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

// Guards the map below; readTable also runs under it.
std::mutex windowsEditionCamerasMutex;

namespace {

std::map<std::string, std::vector<WindowsEditionCamera>> windowsEditionCameras;

// A 320 x 200 picture, 64000 bytes, is just over the limit.
constexpr int maxTableBytes = 63999;

std::vector<WindowsEditionCamera> readTable(const char* archive) {
    std::vector<WindowsEditionCamera> records;
    const int entries = getPakNumFiles(archive);
    if (entries < 1)
        return records; // no such archive (the second pictures' of a floor without them): no table, no word
    const int size = getPakSize(archive, 0);
    // Each camera takes 12 bytes, three 32-bit numbers.
    if (size <= 0 || size > maxTableBytes || size % 12 != 0)
        return records; // a picture or nothing: not a table
    int loaded = 0;
    uint8_t* bytes = loadPak(archive, 0, &loaded);
    if (!bytes)
        return records;
    EntryReader in(bytes, size_t(loaded));
    for (int i = 0; i < size / 12; ++i) {
        const int32_t u = in.s32(), v = in.s32(), w = in.s32();
        // A table that ends early keeps the cameras read so far.
        if (in.failed)
            break;
        WindowsEditionCamera record;
        // A camera that fails this check is still added, without entries, so that the later ones
        // keep their numbers.
        if (u > 0 && int64_t(u) + 1 < entries) {
            record.picture = u;
            record.light = u + 1;
            record.firstMask = u + 2;
            // With 20 entries and u = 10 the masks start at 12: v = 8 just fits, v = 9 gives none.
            // The 64-bit sum cannot overflow on a bad number.
            record.maskCount = v > 0 && int64_t(u) + 2 + v <= entries ? v : 0;
            record.extra = w > 0 && w < entries ? w : -1;
        }
        records.push_back(record);
    }
    std::free(bytes);
    std::printf("[MAIN] %s: Windows edition, %s\n", archive,
                countedWords(static_cast<long long>(records.size()), "camera with its light and masks",
                             "cameras with their light and masks")
                    .c_str());
    return records;
}

} // namespace

// Returns a copy, which stays valid after the lock is released or the tables are forgotten. An
// empty result is remembered too, so an archive without a table is examined once; a second thread
// waits for the first one's reading.
std::vector<WindowsEditionCamera> getWindowsEditionCameras(const char* archive) {
    std::lock_guard<std::mutex> lock(windowsEditionCamerasMutex);
    auto found = windowsEditionCameras.find(archive);
    if (found == windowsEditionCameras.end())
        found = windowsEditionCameras.emplace(archive, readTable(archive)).first;
    return found->second;
}

// Without a table each entry of the archive counts as a camera.
int getCameraCount(const char* archive) {
    const std::vector<WindowsEditionCamera> records = getWindowsEditionCameras(archive);
    return records.empty() ? getPakNumFiles(archive) : int(records.size());
}

// The record is written only when the result is true; a camera listed without a picture counts as
// not found.
bool findWindowsEditionCamera(const char* archive, int camera, WindowsEditionCamera& record) {
    const std::vector<WindowsEditionCamera> records = getWindowsEditionCameras(archive);
    if (camera < 0 || camera >= int(records.size()) || records[size_t(camera)].picture < 0)
        return false;
    record = records[size_t(camera)];
    return true;
}

// Without a record the camera's number is itself the entry number.
int mapCameraEntry(const char* archive, int camera) {
    WindowsEditionCamera record;
    return findWindowsEditionCamera(archive, camera, record) ? record.picture : camera;
}

// With a record the masks lie in the camera archive itself, from firstMask on; otherwise the whole
// mask archive is used.
CameraMaskEntries findCameraMaskEntries(const char* cameraArchive, const char* maskArchive, int camera) {
    CameraMaskEntries entries;
    WindowsEditionCamera record;
    if (findWindowsEditionCamera(cameraArchive, camera, record)) {
        entries.archive = cameraArchive;
        entries.first = record.firstMask;
        entries.count = record.maskCount;
    } else {
        entries.archive = maskArchive;
        // A missing file or a negative count becomes 0 masks.
        entries.count = dataFileExists((std::string(maskArchive) + ".PAK").c_str()) ? std::max(getPakNumFiles(maskArchive), 0) : 0;
    }
    return entries;
}

// The first camera of this one archive decides for the whole game.
bool hasWindowsEditionCameras() {
    const std::vector<WindowsEditionCamera> records = getWindowsEditionCameras("CAMERA00");
    return !records.empty() && records[0].picture >= 0;
}

// The next query reads the archive again.
void forgetWindowsEditionCameras() {
    std::lock_guard<std::mutex> lock(windowsEditionCamerasMutex);
    windowsEditionCameras.clear();
}
