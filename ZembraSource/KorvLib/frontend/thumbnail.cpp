// The slot screen's preview: a save's PNG decoded, scaled into the preview box and put into the
// palette of the screen.
#include "frontend/saveSlots.h"

#include "platform/platform.h"
#include "render/render.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdio>

namespace {

// A preview is at most 320 x 200; anything far larger is no preview of ours and is not decoded.
constexpr int kMaxPreviewSide = 2048;
constexpr long kMaxPreviewFileBytes = 8L << 20;

// The entry of 16-255 nearest to a colour; the lowest on ties.
uint8_t nearestEntry(int r, int g, int b) {
    int best = 16, bestDistance = 1 << 30;
    for (int i = 16; i < 256; ++i) {
        const int dr = currentPalette[i * 3] - r, dg = currentPalette[i * 3 + 1] - g, db = currentPalette[i * 3 + 2] - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return uint8_t(best);
}

} // namespace

bool decodeSlotPreview(const uint8_t* bytes, size_t size, SlotPreview& preview, std::string* reason) {
    preview = {};
    int width = 0, height = 0, channels = 0;
    if (!bytes || size == 0 || size > size_t(kMaxPreviewFileBytes) ||
        !stbi_info_from_memory(bytes, int(size), &width, &height, &channels)) {
        if (reason)
            *reason = size == 0 ? "empty" : size > size_t(kMaxPreviewFileBytes) ? "too large" : stbi_failure_reason();
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxPreviewSide || height > kMaxPreviewSide) {
        if (reason)
            *reason = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
    if (!pixels) {
        if (reason)
            *reason = stbi_failure_reason();
        return false;
    }
    preview.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    preview.width = width;
    preview.height = height;
    stbi_image_free(pixels);
    return true;
}

bool loadSlotPreview(const std::string& path, SlotPreview& preview) {
    preview = {};
    if (!fileExists(path.c_str()))
        return false; // a save without a preview: nothing to say
    std::FILE* file = openRegularFileLogged(path.c_str(), "SAVE");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= size_t(kMaxPreviewFileBytes))
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    std::string reason;
    if (!decodeSlotPreview(bytes.data(), bytes.size(), preview, &reason)) {
        std::printf("[SAVE] The preview %s does not decode (%s): no preview shown\n", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> mapThumbnail(int boxWidth, int boxHeight, const uint8_t* rgba, int width, int height) {
    if (boxWidth <= 0 || boxHeight <= 0 || boxWidth > kMaxPreviewSide || boxHeight > kMaxPreviewSide || !rgba || width <= 0 ||
        height <= 0)
        return {};
    const double sx = boxWidth > 1 ? double(width - 1) / double(boxWidth - 1) : 0.0;
    const double sy = boxHeight > 1 ? double(height - 1) / double(boxHeight - 1) : 0.0;
    std::vector<uint8_t> out(size_t(boxWidth) * size_t(boxHeight));
    for (int j = 0; j < boxHeight; ++j) {
        const double fy = j * sy;
        const int y0 = std::min(int(fy), height - 1), y1 = std::min(y0 + 1, height - 1);
        const double ay = fy - y0;
        for (int i = 0; i < boxWidth; ++i) {
            const double fx = i * sx;
            const int x0 = std::min(int(fx), width - 1), x1 = std::min(x0 + 1, width - 1);
            const double ax = fx - x0;
            const uint8_t* p00 = rgba + (size_t(y0) * size_t(width) + size_t(x0)) * 4;
            const uint8_t* p10 = rgba + (size_t(y0) * size_t(width) + size_t(x1)) * 4;
            const uint8_t* p01 = rgba + (size_t(y1) * size_t(width) + size_t(x0)) * 4;
            const uint8_t* p11 = rgba + (size_t(y1) * size_t(width) + size_t(x1)) * 4;
            int rgb[3];
            for (int c = 0; c < 3; ++c) {
                const double top = p00[c] * (1 - ax) + p10[c] * ax;
                const double bottom = p01[c] * (1 - ax) + p11[c] * ax;
                rgb[c] = int(top * (1 - ay) + bottom * ay + 0.5);
            }
            out[size_t(j) * size_t(boxWidth) + size_t(i)] = nearestEntry(rgb[0], rgb[1], rgb[2]);
        }
    }
    return out;
}

void drawThumbnailPixels(int x1, int y1, int x2, int y2, const std::vector<uint8_t>& pixels) {
    const int boxWidth = x2 - x1 + 1, boxHeight = y2 - y1 + 1;
    if (boxWidth <= 0 || boxHeight <= 0 || pixels.size() != size_t(boxWidth) * size_t(boxHeight))
        return;
    for (int j = 0; j < boxHeight; ++j)
        for (int i = 0; i < boxWidth; ++i) {
            const int x = x1 + i, y = y1 + j;
            if (x >= 0 && x < screenWidth && y >= 0 && y < screenHeight)
                screenBuffer[y * screenWidth + x] = pixels[size_t(j) * size_t(boxWidth) + size_t(i)];
        }
}

void scaleThumbnail(int x1, int y1, int x2, int y2, const uint8_t* rgba, int width, int height) {
    if (x2 < x1 || y2 < y1)
        return;
    drawThumbnailPixels(x1, y1, x2, y2, mapThumbnail(x2 - x1 + 1, y2 - y1 + 1, rgba, width, height));
}
