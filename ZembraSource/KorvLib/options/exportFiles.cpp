// What the exports read and write: palettes and pictures of the game's archives, the export
// folders and the files written into them.
#include "options/exportTools.h"

#include "data/data.h"
#include "render/render.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

bool readExportPalette(const char* pak, int entry, ExportPalette& out, bool raw) {
    int size = 0;
    uint8_t* bytes = loadPak(pak, entry, &size);
    // An entry shorter than a palette holds none: its bytes past the end were never the game's.
    const bool whole = bytes && size >= exportPaletteBytes;
    if (whole) {
        out.assign(bytes, bytes + exportPaletteBytes);
        if (!raw)
            convertGamePalette(out.data());
    }
    std::free(bytes);
    return whole;
}

bool readGameExportPalette(ExportPalette& out) { return readExportPalette("OBR_RESS", 3, out); }

int exportPictureEntry(const char* pak, int picture) {
    const bool cameraPak = std::strncmp(pak, "CAMERA", 6) == 0 || std::strncmp(pak, "CYMERA", 6) == 0;
    return cameraPak ? mapCameraEntry(pak, picture) : picture;
}

bool readExportPictureEntry(const char* pak, int entry, int game, ExportPicture& indices, ExportPalette* palette) {
    // A camera without a picture (an entry the archive does not hold) is passed over without a word.
    if (entry < 0 || entry >= getPakNumFiles(pak) || getPakSize(pak, entry) < exportPictureBytes)
        return false;
    int size = 0;
    uint8_t* bytes = loadPak(pak, entry, &size);
    const bool whole = bytes && size >= exportPictureBytes;
    if (whole) {
        const bool headed = size == exportHeadedPictureBytes;
        const uint8_t* start = bytes + (headed ? exportHeadedPictureStart : 0);
        indices.assign(start, start + exportPictureBytes);
        // The later games' pictures bring their own palette: after the picture, or, in an entry
        // with a head, before it.
        if (palette && game > VELD1 && size >= exportPictureBytes + exportPaletteBytes) {
            const uint8_t* own = bytes + (headed ? 2 : exportPictureBytes);
            palette->assign(own, own + exportPaletteBytes);
            convertGamePalette(palette->data());
        }
    }
    std::free(bytes);
    return whole;
}

ExportPicture readExportCameraPicture(const char* pak, int camera) {
    ExportPicture picture;
    readExportPictureEntry(pak, exportPictureEntry(pak, camera), VELD1, picture, nullptr);
    return picture;
}

bool isFlatPicture(const ExportPicture& picture) {
    return std::all_of(picture.begin(), picture.end(), [&](uint8_t value) { return value == picture[0]; });
}

bool createExportFolder(const std::string& folder) {
    const std::filesystem::path path(folder.empty() ? "." : folder);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

bool writeExportFile(const std::string& path, const uint8_t* bytes, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!(written && closed))
        std::remove(path.c_str()); // no half a picture under a name that replacements are read from
    return written && closed;
}
