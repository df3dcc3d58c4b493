// The background export: every full-screen picture of the game (camera pictures and the resource
// archive's pictures) as a PNG named after its archive and number.
#include "options/exportTools.h"

#include "data/data.h"
#include "render/render.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Archive numbers 00 to 31 are tried. An archive that reports more than 4096 cameras is skipped
// whole, while a resource archive with more than 256 entries is cut to its first 256.
constexpr int maxCameraPaks = 32, maxCamerasPerPak = 4096, maxResourcePictures = 256;
constexpr int orvaneResourcePictureBytes = 64768;

// Builds names such as CAMERA00 to CAMERA31 and hands each camera to exportPicture. A picture that
// fails is passed over without a message and not counted, so the final count tells what was
// written.
void exportCameraPictures(const std::string& folder, const char* prefix, const ExportPalette& palette, int game) {
    for (int i = 0; i < maxCameraPaks; ++i) {
        char pak[16];
        std::snprintf(pak, sizeof pak, "%s%02d", prefix, i);
        // Floors the game does not have are passed over without asking the archive layer (which
        // would warn about each).
        if (!dataFileExists((std::string(pak) + ".PAK").c_str()))
            continue;
        const int cameras = getCameraCount(pak);
        // A count outside 1 to 4096 drops the archive rather than being clamped.
        if (cameras < 1 || cameras > maxCamerasPerPak)
            continue;
        // Only the CYMERA archives get the test for blank pictures; those of the other prefix go
        // straight to exportPicture.
        const bool second = std::strcmp(prefix, "CYMERA") == 0;
        for (int j = 0; j < cameras; ++j) {
            // A second picture that is missing or of one colour stands for none.
            if (second) {
                const ExportPicture picture = readExportCameraPicture(pak, j);
                if (picture.empty() || isFlatPicture(picture))
                    continue;
            }
            if (exportPicture(folder, pak, j, palette, game))
                countBackgroundPicture();
        }
    }
}

void exportResourcePictures(const std::string& folder, const ExportPalette& palette, int game) {
    if (game == VELD1) {
        // For this game both lists are fixed, so the size and count tests further down do not
        // apply to it.
        for (int picture : {15, 16, 17, 18, 19})
            if (exportPicture(folder, "OBR_RESS", picture, palette, game))
                countBackgroundPicture();
        // Picture 2 goes with the palette of entry 1, taken as it is.
        ExportPalette second = palette;
        // A failed read puts the game palette back, whatever the read left in the variable, so
        // picture 2 is still exported.
        if (!readExportPalette("OBR_RESS", 1, second, true))
            second = palette;
        for (int picture : {2, 6, 7, 8, 10, 11, 12, 13, 14})
            if (exportPicture(folder, "OBR_RESS", picture, picture == 2 ? second : palette, game))
                countBackgroundPicture();
        return;
    }
    // A count of zero or less simply leaves the loop without a pass.
    const int entries = std::min(getPakNumFiles("OBR_RESS"), maxResourcePictures);
    for (int k = 0; k < entries; ++k) {
        // In this game only entries of exactly this size are tried; in the others each entry is
        // tried and exportPicture turns down what cannot be read.
        if (game == ORVANE && getPakSize("OBR_RESS", k) != orvaneResourcePictureBytes)
            continue;
        if (exportPicture(folder, "OBR_RESS", k, palette, game))
            countBackgroundPicture();
    }
}

} // namespace

// Checks the palette, reads the picture, then writes the file; false when any of the three fails.
bool exportPicture(const std::string& folder, const char* pak, int picture, const ExportPalette& palette, int game) {
    // The palette is later passed as a bare pointer without a length, so a short one has to be
    // refused here.
    if (palette.size() < size_t(exportPaletteBytes))
        return false;
    ExportPicture indices;
    // The reader gets a pointer to this copy and can change it; the caller's palette has to stay
    // as it is for the next pictures.
    ExportPalette colours = palette;
    if (!readExportPictureEntry(pak, exportPictureEntry(pak, picture), game, indices, &colours))
        return false;
    char name[64];
    // Camera 7 of CAMERA05 gives CAMERA05_007.png; numbers above 999 just take more digits. The
    // folder is joined without a separator, so it has to end in one.
    std::snprintf(name, sizeof name, "%s_%03d.png", pak, picture);
    return writeIndexedPng(folder + name, indices.data(), colours.data());
}

// Each way out calls finishBackgroundExport once, with true only after all the picture sets were
// walked, even if single pictures failed.
void exportBackgrounds(int game) {
    ExportPalette palette;
    if (!readGameExportPalette(palette)) {
        std::printf("[MAIN] Background export: the game palette (OBR_RESS 3) could not be read\n");
        finishBackgroundExport(false);
        return;
    }
    const std::string folder = getExportsFolder();
    if (!createExportFolder(folder)) {
        std::printf("[MAIN] Background export: cannot create %s\n", escapeControlCharacters(folder).c_str());
        finishBackgroundExport(false);
        return;
    }
    exportCameraPictures(folder, "CAMERA", palette, game);
    if (game == ORVANE)
        exportCameraPictures(folder, "CYMERA", palette, game);
    exportResourcePictures(folder, palette, game);
    std::printf("[MAIN] Background export: %s in %s\n", countedWords(getBackgroundExportCount(), "picture", "pictures").c_str(),
                escapeControlCharacters(folder).c_str());
    finishBackgroundExport(true);
}
