// The fifth game's Windows edition keeps 640 x 400 pictures and masks in the archives "CAMERX%02d"
// and "CYMERX%02d" beside the usual camera archives: a third source of replacements.
#include "options/customPictureFiles.h"

#include "data/data.h"
#include "render/render.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int editionWidth = 640;
constexpr int editionHeight = 400;
constexpr int editionPixels = editionWidth * editionHeight;
// 640 x 400 colour indices followed by a palette of 256 R, G, B bytes.
constexpr int editionPictureBytes = editionPixels + 768;

} // namespace

int32_t editionPicturesProbe = -1;

bool hasEditionPictures() {
    if (editionPicturesProbe < 0)
        editionPicturesProbe = gameId == ORVANE && dataFileExists("CAMERX00.PAK") ? 1 : 0;
    return editionPicturesProbe == 1;
}

std::string toEditionPakName(const std::string& name) {
    if (name.size() != 8 || (name.compare(0, 6, "CAMERA") != 0 && name.compare(0, 6, "CYMERA") != 0))
        return "";
    std::string pak = name;
    pak[5] = 'X';
    return pak;
}

CustomFile findEditionPicture(const char* name, int camera, bool isSequence) {
    CustomFile file;
    if (isSequence || !hasEditionPictures())
        return file;
    const std::string pak = toEditionPakName(name);
    WindowsEditionCamera record;
    if (pak.empty() || !findWindowsEditionCamera(pak.c_str(), camera, record))
        return file;
    // An entry of another size is no source, and no message: the camera's own picture is shown.
    if (getPakSize(pak.c_str(), record.picture) != editionPictureBytes)
        return file;
    file.found = true;
    file.editionPak = pak;
    file.editionEntry = record.picture;
    return file;
}

CustomFile findEditionMask(const char* name, int camera, int room, int mask) {
    CustomFile file;
    if (!hasEditionPictures())
        return file;
    const std::string pak = toEditionPakName(name);
    WindowsEditionCamera record;
    if (pak.empty() || mask < 0 || mask >= 10 || room < 0 || !findWindowsEditionCamera(pak.c_str(), camera, record))
        return file;
    const int index = room * 10 + mask;
    if (index >= record.maskCount || record.firstMask < 0)
        return file;
    file.found = true;
    file.editionPak = pak;
    file.editionEntry = record.firstMask + index;
    return file;
}

void fillEditionMask(const uint8_t* record, size_t size, uint8_t* pixels) {
    // Header of six 16-bit values: x, y, three not used here, the row count; then per row a run
    // count and that many {skip, length} pairs.
    EntryReader reader(record, size);
    const int x = reader.u16At(0);
    const int y = reader.u16At(2);
    const int rows = reader.u16At(10);
    if (reader.failed || !reader.seek(12))
        return;
    int64_t rowStart = int64_t(y) * editionWidth + x;
    for (int row = 0; row < rows; ++row) {
        if (!reader.has(2))
            return;
        const size_t runs = reader.u16At(reader.position);
        if (!reader.has(2 + 4 * runs))
            return;
        reader.skip(2);
        int64_t p = rowStart;
        for (size_t run = 0; run < runs; ++run) {
            p += reader.u16();
            const int length = reader.u16();
            // Only the part inside the picture is set.
            const int64_t first = p < editionPixels ? p : editionPixels;
            const int64_t last = p + length < editionPixels ? p + length : editionPixels;
            if (last > first)
                std::memset(pixels + first, 255, size_t(last - first));
            p += length;
        }
        rowStart += editionWidth;
    }
}

uint8_t* loadEditionPixels(const CustomFile& file, int* width, int* height, int channels) {
    int size = 0;
    uint8_t* data = loadPak(file.editionPak.c_str(), file.editionEntry, &size);
    if (!data)
        return nullptr;
    // An entry of another size is no picture or mask of this kind: not read, never shown black.
    if ((channels == 4 && size != editionPictureBytes) || (channels == 1 && size < 12) || (channels != 4 && channels != 1)) {
        std::free(data);
        return nullptr;
    }
    *width = editionWidth;
    *height = editionHeight;
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(size_t(editionPixels), size_t(channels)));
    if (!pixels) {
        std::free(data);
        return nullptr;
    }
    if (channels == 4) {
        const uint8_t* palette = data + editionPixels;
        for (int i = 0; i < editionPixels; ++i) {
            std::memcpy(pixels + 4 * i, palette + 3 * data[i], 3);
            pixels[4 * i + 3] = 255;
        }
    } else {
        fillEditionMask(data, size_t(size), pixels);
    }
    std::free(data);
    return pixels;
}
