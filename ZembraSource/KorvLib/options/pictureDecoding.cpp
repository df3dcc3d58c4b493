// Replacement files into pixels: stb_image for folder files and pack entries, the edition reader
// for the fifth game's own set; masks are cut to the part that holds mask pixels.
#include "options/customPictureFiles.h"

#include "data/data.h"
#include "gpu/gpu.h"
#include "platform/platform.h"

#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Why this thread's last load failed; stb_image keeps its own reason per thread the same way.
thread_local std::string failure;

// Without a GPU to ask, a bound that keeps a damaged header from asking for gigabytes.
constexpr int fallbackLargestSide = 16384;

int askGpuLargestSide() {
    const gpu::Caps* caps = gpu::getCaps();
    return caps && caps->maxTextureSize > 0 ? int(caps->maxTextureSize) : fallbackLargestSide;
}

bool refuseTooLarge(int width, int height) {
    const int largest = largestPictureSide();
    if (width <= largest && height <= largest)
        return false;
    char text[96];
    std::snprintf(text, sizeof text, "%dx%d is larger than the largest texture (%d)", width, height, largest);
    failure = text;
    return true;
}

void takeStbFailure() {
    const char* reason = stbi_failure_reason();
    failure = reason ? reason : "";
}

uint8_t* loadFolderFile(const CustomFile& file, int* width, int* height, int channels) {
    std::FILE* opened = nullptr;
    if (openRegularFile(file.path.c_str(), &opened) != FileOpenResult::Opened) {
        failure = "can't fopen";
        return nullptr;
    }
    int w = 0, h = 0, stored = 0;
    uint8_t* pixels = nullptr;
    if (!stbi_info_from_file(opened, &w, &h, &stored))
        takeStbFailure();
    else if (!refuseTooLarge(w, h) && !(pixels = stbi_load_from_file(opened, width, height, &stored, channels)))
        takeStbFailure();
    std::fclose(opened);
    return pixels;
}

uint8_t* loadPackEntry(const CustomFile& file, int* width, int* height, int channels) {
    ByteBuffer bytes;
    if (!readTexturePackFile(file.packPath, bytes) || bytes.size() > size_t(INT32_MAX))
        return nullptr;
    int w = 0, h = 0, stored = 0;
    uint8_t* pixels = nullptr;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &stored))
        takeStbFailure();
    else if (!refuseTooLarge(w, h) &&
             !(pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), width, height, &stored, channels)))
        takeStbFailure();
    return pixels;
}

// The smallest box of mask pixels (above 31) grown by 2 on each side within the picture; the
// single top-left pixel when there are none.
void findMaskPart(const uint8_t* pixels, int width, int height, int* x0, int* y0, int* x1, int* y1) {
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            if (row[x] <= 31)
                continue;
            minX = x < minX ? x : minX;
            maxX = x > maxX ? x : maxX;
            minY = y < minY ? y : minY;
            maxY = y;
        }
    }
    if (maxX < 0) {
        *x0 = *y0 = *x1 = *y1 = 0;
        return;
    }
    *x0 = minX - 2 > 0 ? minX - 2 : 0;
    *y0 = minY - 2 > 0 ? minY - 2 : 0;
    *x1 = maxX + 2 < width - 1 ? maxX + 2 : width - 1;
    *y1 = maxY + 2 < height - 1 ? maxY + 2 : height - 1;
}

} // namespace

int (*largestPictureSide)() = askGpuLargestSide;

const std::string& lastCustomPictureFailure() { return failure; }

DecodedPicture::~DecodedPicture() { std::free(pixels); }

uint8_t* loadCustomFilePixels(const CustomFile& file, int* width, int* height, int channels) {
    failure.clear();
    if (file.editionEntry >= 0)
        return loadEditionPixels(file, width, height, channels);
    if (!file.path.empty())
        return loadFolderFile(file, width, height, channels);
    return loadPackEntry(file, width, height, channels);
}

void decodeCustomFile(const CustomFile& file, DecodedPicture& picture) {
    int width = 0, height = 0;
    uint8_t* pixels = loadCustomFilePixels(file, &width, &height, picture.channels);
    int partX = 0, partY = 0, partWidth = width, partHeight = height;
    if (pixels && picture.channels == 1) {
        int x0, y0, x1, y1;
        findMaskPart(pixels, width, height, &x0, &y0, &x1, &y1);
        const int cutWidth = x1 - x0 + 1, cutHeight = y1 - y0 + 1;
        if (cutWidth < width || cutHeight < height) {
            // Without memory for the part, the whole picture serves as the part.
            if (uint8_t* part = static_cast<uint8_t*>(std::malloc(size_t(cutWidth) * size_t(cutHeight)))) {
                for (int y = 0; y < cutHeight; ++y)
                    std::memcpy(part + size_t(y) * size_t(cutWidth), pixels + size_t(y0 + y) * size_t(width) + size_t(x0),
                                size_t(cutWidth));
                std::free(pixels);
                pixels = part;
                partX = x0, partY = y0, partWidth = cutWidth, partHeight = cutHeight;
            }
        }
    }
    std::lock_guard<std::mutex> lock(picture.mutex);
    picture.pixels = pixels;
    picture.partX = partX;
    picture.partY = partY;
    picture.partWidth = pixels ? partWidth : 0;
    picture.partHeight = pixels ? partHeight : 0;
    picture.fullWidth = pixels ? width : 0;
    picture.fullHeight = pixels ? height : 0;
    if (!pixels)
        picture.error = failure.empty() ? "unknown" : failure;
    picture.done = true;
}
