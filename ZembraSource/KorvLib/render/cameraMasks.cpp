// Reading the run-length masks of a camera: the MASK (or NASK) entry of games 1 to 3, and the fifth
// game's mask archives with one record per entry.
#include "render/maskBitmap.h"
#include "render/render.h"
#include "render/renderBackend.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The raw mask entry of the current camera, kept until the next load.
std::vector<uint8_t> maskFileData;

int cvarAt(int index) { return index >= 0 && index < int(CVars.size()) ? CVars[size_t(index)] : 0; }

// One game finds its constant through a logical number, the other by its fixed position 11, hence
// the explicit size check there.
bool useSecondMasks() {
    if (gameId == VELD2)
        return currentFloor == 11 && hasCVar(20) && cvarAt(findCVarIndex(20)) != 0;
    return gameId == VELD3 && currentFloor == 1 && CVars.size() >= 12 && CVars[11] != 0;
}

// Entries of the mask archive are laid out in blocks of ten per room view, whether or not a view
// uses them all.
constexpr int masksPerView = 10;

} // namespace

void readCameraMasks(int camera) {
    readCameraMaskBitmaps(camera);
    buildMaskTextures();
}

void readWindowsEditionMasks(int camera) {
    readWindowsEditionMaskBitmaps(camera);
    buildMaskTextures();
}

// Fills maskBitmaps without building textures; readCameraMasks adds that step.
void readCameraMaskBitmaps(int camera) {
    if (gameId == ORVANE) {
        readWindowsEditionMaskBitmaps(camera);
        return;
    }
    char archive[32];
    std::snprintf(archive, sizeof archive, useSecondMasks() ? "NASK%02d" : "MASK%02d", int(currentFloor));
    // Emptied before loading, so a failed load leaves the camera without masks instead of with
    // those of the previous one.
    maskFileData.clear();
    maskBitmaps.clear();
    int size = 0;
    uint8_t* entry = loadPak(archive, camera, &size);
    if (!entry) {
        std::printf("[MASK] Warning: loadPak returned NULL for %s index %d\n", archive, camera);
        return;
    }
    // The decoder works on this kept copy, not on the loaded buffer, which is freed first.
    maskFileData.assign(entry, entry + size);
    std::free(entry);
    decodeMaskEntry(maskFileData.data(), int(maskFileData.size()), archive, camera);
}

void readWindowsEditionMaskBitmaps(int camera) {
    maskBitmaps.clear();
    const bool second = hasSecondCameraPicture(camera);
    char cameraArchive[32], maskArchive[32];
    std::snprintf(cameraArchive, sizeof cameraArchive, second ? "CYMERA%02d" : "CAMERA%02d", int(currentFloor));
    std::snprintf(maskArchive, sizeof maskArchive, second ? "NK%02d%02d00" : "MK%02d%02d00", int(currentFloor), camera);
    const CameraMaskEntries entries = findCameraMaskEntries(cameraArchive, maskArchive, camera);
    const char* archive = entries.archive.c_str();
    const int first = entries.first, count = entries.count;
    if (camera < 0 || camera >= int(floorCameras.size()))
        return;
    const std::vector<RoomView>& views = floorCameras[size_t(camera)].roomViews;
    // One list per view from the start, so view numbers still match when the loop below stops
    // early; the views left out simply have no masks.
    maskBitmaps.resize(views.size());
    int missing = 0;
    int kept = 0;
    for (size_t v = 0; v < views.size(); ++v) {
        // The limit counts the masks of all views together. A view that doesn't fit is left out
        // whole, and so are the views after it, even ones that would fit.
        if (views[v].masks.size() > size_t(maxCameraMasks - kept)) {
            std::printf("[MASK] Warning: room view %d of camera %d has %d masks, more than the %d a camera keeps; the rest "
                        "are left out\n",
                        int(v), camera, int(views[v].masks.size()), maxCameraMasks);
            break;
        }
        kept += int(views[v].masks.size());
        maskBitmaps[v].reserve(views[v].masks.size());
        for (size_t m = 0; m < views[v].masks.size(); ++m) {
            // Added before the checks, so a mask missing from the file still takes its place and
            // later masks keep their numbers.
            MaskBitmap& bitmap = maskBitmaps[v].emplace_back();
            // Mask 3 of view 2 has index 23 and is read from entry first + 23.
            const int index = int(v) * masksPerView + int(m);
            // An eleventh mask has no entry of its own: mask 10 of view 0 would give index 10,
            // which is mask 0 of view 1.
            if (m >= size_t(masksPerView) || index >= count) {
                ++missing;
                continue;
            }
            int size = 0;
            uint8_t* entry = loadPak(archive, first + index, &size);
            if (entry)
                decodeMaskBitmap(bitmap, entry, entry + size);
            bitmap.textured = true;
            std::free(entry);
        }
    }
    if (missing > 0)
        std::printf("[MASK] %s: %s not in the file\n", archive,
                    countedWords(missing, "mask of the camera is", "masks of the camera are").c_str());
}
