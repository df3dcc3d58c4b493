// The mask export: every mask of every camera as a 320 x 200 grey PNG, and beside it a guide, the
// camera's picture with the masked pixels tinted red. Each game keeps its masks its own way: the
// readers are in maskRecordExport.cpp (run-length records) and floorMaskExport.cpp (polygons).
#include "options/exportTools.h"

#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns the current game's mask data into PNG files, on the thread that startMaskExport launches.
// exportMasks prepares the palette and the two folders, then picks one walk over the game's PAKs
// by gameId. A walk loads an entry, hands it to a reader together with the camera's picture, and
// passes the number of masks written to addMaskCount, which the options window polls. The polygon
// reader calls back into writeMaskPng for each finished mask.
constexpr int maxFloors = 32, maxEntries = 4096;

// The first game's cameras that also stand in a resource picture: (floor, camera, picture).
struct ResourceCamera {
    int floor, camera, picture;
};
// A mask of floor 6, camera 5 is written twice, under CAMERA06 picture 5 and OBR_RESS picture 18,
// and counts as two.
constexpr ResourceCamera resourceCameras[] = {{7, 0, 15}, {7, 1, 16}, {6, 0, 17}, {6, 5, 18}, {6, 8, 19}};

void exportMaskPaks(const ExportPalette& palette, const std::string& masks, const std::string& guides) {
    for (int i = 0; i < maxFloors; ++i) {
        char maskPak[32], cameraPak[32];
        std::snprintf(maskPak, sizeof maskPak, "MASK%02d", i);
        std::snprintf(cameraPak, sizeof cameraPak, "CAMERA%02d", i);
        const int entries = std::min(getPakNumFiles(maskPak), maxEntries);
        for (int e = 0; e < entries; ++e) {
            if (getPakSize(maskPak, e) <= 0)
                continue;
            int size = 0;
            uint8_t* entry = loadPak(maskPak, e, &size);
            if (!entry)
                continue;
            const ExportPicture background = readExportCameraPicture(cameraPak, e);
            // The size is clamped because a negative int would become a huge size_t. Without a
            // background the masks are still written, only their guides are left out.
            addMaskCount(exportMaskPakEntry(entry, size_t(size > 0 ? size : 0), cameraPak, e,
                                            background.empty() ? nullptr : background.data(), palette.data(), masks, guides));
            std::free(entry);
        }
    }
}

void exportFloorMasks(const ExportPalette& palette, const std::string& masks, const std::string& guides) {
    for (int f = 0; f < maxFloors; ++f) {
        char floorPak[32], cameraPak[32];
        std::snprintf(floorPak, sizeof floorPak, "ETAGE%02d", f);
        std::snprintf(cameraPak, sizeof cameraPak, "CAMERA%02d", f);
        // The camera records are in entry 1, so a floor needs at least two entries.
        if (getPakNumFiles(floorPak) < 2)
            continue;
        int size = 0;
        uint8_t* cameras = loadPak(floorPak, 1, &size);
        if (!cameras)
            continue;
        const size_t bytes = size_t(size > 0 ? size : 0);
        EntryReader table(cameras, bytes);
        const int count = std::min(getPakNumFiles(cameraPak), maxEntries);
        for (int k = 0; k < count; ++k) {
            // Entry 1 opens with a table of 4-byte record offsets, one a camera. Once a read
            // fails, the later slots lie even further out, so the loop ends.
            const uint32_t offset = table.u32At(size_t(k) * 4);
            if (table.failed)
                break;
            // The sum is 64-bit so that an offset near the top of 32 bits cannot wrap to a small
            // one. The 20 bytes reach past the view count at byte 18: with 1000 bytes, offset 979
            // passes and 980 is skipped.
            if (uint64_t(offset) + 20 >= bytes)
                continue;
            std::vector<MaskBackground> backgrounds;
            backgrounds.push_back({cameraPak, k, readExportCameraPicture(cameraPak, k)});
            for (const ResourceCamera& special : resourceCameras)
                if (special.floor == f && special.camera == k)
                    backgrounds.push_back({"OBR_RESS", special.picture, readExportCameraPicture("OBR_RESS", special.picture)});
            // The record's limit is the end of the whole entry, not the next camera's offset.
            addMaskCount(exportFloorCameraMasks(cameras + offset, cameras + bytes, backgrounds, palette.data(), masks, guides));
        }
        std::free(cameras);
    }
}

} // namespace

bool writeMaskPng(const std::string& masks, const std::string& guides, const std::string& pak, int picture, int a, int b,
                  const uint8_t* mask, const uint8_t* background, const uint8_t* palette) {
    char name[96];
    // For example CAMERA06_005_mask_2_0.png for view 2, mask 0.
    std::snprintf(name, sizeof name, "%s_%03d_mask_%d_%d.png", pak.c_str(), picture, a, b);
    if (!writePictureScreenPng(masks + name, mask, 1))
        return false;
    if (background && palette) {
        std::vector<uint8_t> guide(size_t(exportPictureBytes) * 3);
        for (int p = 0; p < exportPictureBytes; ++p) {
            const uint8_t* colour = palette + size_t(background[p]) * 3;
            uint8_t* out = &guide[size_t(p) * 3];
            if (mask[p]) {
                // One third picture, two thirds pure red (510 is 2 * 255): 90, 120, 30 becomes
                // 200, 40, 10, and no component can pass 255.
                out[0] = uint8_t((colour[0] + 510) / 3), out[1] = uint8_t(colour[1] / 3), out[2] = uint8_t(colour[2] / 3);
            } else {
                out[0] = colour[0], out[1] = colour[1], out[2] = colour[2];
            }
        }
        std::string guideName = name;
        // Goes in before the four characters of ".png".
        guideName.insert(guideName.size() - 4, "_guide");
        writePictureScreenPng(guides + guideName, guide.data(), 3); // the mask counts, with or without it
    }
    return true;
}

void exportMasks() {
    // Must hold all 768 bytes even when the read fails, since index 255 reads up to byte 767.
    ExportPalette palette(exportPaletteBytes, 0);
    readGameExportPalette(palette); // without it the guides come out black, the masks as they are
    const std::string folder = getExportsFolder();
    const std::string masks = folder + "masks/", guides = folder + "masks_guides/";
    if (!createExportFolder(masks) || !createExportFolder(guides)) {
        std::printf("[MAIN] Mask export: cannot create %s\n", escapeControlCharacters(masks).c_str());
        finishMaskExport(false);
        return;
    }
    if (gameId == VELD1)
        exportFloorMasks(palette, masks, guides);
    else if (gameId == ORVANE)
        for (int f = 0; f < maxFloors; ++f)
            addMaskCount(exportOrvaneCameraMasks(f, palette.data(), masks, guides));
    else
        exportMaskPaks(palette, masks, guides);
    // The count is read before the state leaves running, because a new start could then reset it
    // to 0.
    std::printf("[MAIN] Mask export: %s in %s (guides in %s)\n", countedWords(getMaskExportCount(), "mask", "masks").c_str(),
                escapeControlCharacters(masks).c_str(), escapeControlCharacters(guides).c_str());
    finishMaskExport(true);
}
