// The backdrop shown around the game picture in the zoomed wide modes: a 40 x 30 dimmed blur of one
// picture of the game, or of its replacement, rebuilt when the game or the custom-pictures option
// changes.
#include "options/backdrop.h"
#include "options/exportTools.h"
#include "options/customPictures.h"

#include "data/data.h"
#include "gpu/gpu.h"
#include "render/render.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps one small blurred texture and rebuilds it on demand. getBackdropTexture compares the
// current game and custom-pictures option with those of the last build; on a difference,
// buildBackdropPicture takes the replacement picture or else the game's own, reduces it with
// blurBackdrop and uploads the result. These variables are that cache, without a lock of their
// own.
uint16_t backdropTexture = gpu::InvalidHandle;
float backdropAspect = 4.0f / 3.0f;
int32_t backdropGameId = -1;
bool backdropCustomOption = false;

constexpr int dimPercent = 45;

} // namespace

// The game number is the index into the table: game 0 takes entry 16 and game 4 entry 1. Any
// number outside 0 to 4 gives -1, which callers treat as no backdrop.
int backdropPictureEntry(int game) {
    constexpr int entries[] = {16, 3, 12, 29, 1};
    return game >= 0 && game < int(sizeof entries / sizeof entries[0]) ? entries[game] : -1;
}

bool readBackdropGamePicture(int game, BackdropSource& out) {
    const int entry = backdropPictureEntry(game);
    ExportPalette palette;
    ExportPicture indices;
    // The palette is read first because the picture reader is given it. The output is filled only
    // after every read has succeeded.
    if (entry < 0 || !readGameExportPalette(palette) || !readExportPictureEntry("OBR_RESS", entry, game, indices, &palette))
        return false;
    out.width = 320;
    out.height = 200;
    // The 320 x 200 picture is shown at 4:3 rather than at 1.6, so its pixels are taller than
    // wide.
    out.aspect = 4.0f / 3.0f;
    out.rgba.resize(size_t(exportPictureBytes) * 4);
    for (int p = 0; p < exportPictureBytes; ++p) {
        // Each index selects a colour of three bytes: index 5 starts at palette byte 15.
        std::memcpy(&out.rgba[size_t(p) * 4], &palette[size_t(indices[size_t(p)]) * 3], 3);
        out.rgba[size_t(p) * 4 + 3] = 255;
    }
    return true;
}

bool readBackdropReplacement(int entry, BackdropSource& out) {
    char baseName[32];
    // The number is padded to three digits, so entry 3 looks for OBR_RESS_003.
    std::snprintf(baseName, sizeof baseName, "OBR_RESS_%03d", entry);
    const CustomFile file = findCustomBackgroundFile(baseName);
    if (!file.found)
        return false;
    // Read at once on this thread: the backdrop is built rarely and wants no decoding ahead.
    int width = 0, height = 0;
    uint8_t* pixels = loadCustomFilePixels(file, &width, &height, 4);
    if (!pixels || width <= 0 || height <= 0) {
        std::printf("[MAIN] Backdrop: %s could not be read (%s); the game's picture is used\n",
                    escapeControlCharacters(file.displayName()).c_str(),
                    escapeControlCharacters(lastCustomPictureFailure()).c_str());
        // The pixels must be released on both ways out; a null pointer is harmless to free.
        std::free(pixels);
        return false;
    }
    out.rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    std::free(pixels);
    out.width = width;
    out.height = height;
    out.aspect = float(width) / float(height);
    return true;
}

std::vector<uint8_t> blurBackdrop(const uint8_t* rgba, int width, int height) {
    // Bad input returns this buffer as it is, at full size but all zero, alpha included.
    std::vector<uint8_t> out(size_t(backdropWidth) * backdropHeight * 4, 0);
    if (!rgba || width <= 0 || height <= 0)
        return out;
    for (int r = 0; r < backdropHeight; ++r) {
        const int64_t y0 = int64_t(r) * height / backdropHeight;
        const int64_t y1 = std::max(y0 + 1, int64_t(r + 1) * height / backdropHeight);
        for (int c = 0; c < backdropWidth; ++c) {
            const int64_t x0 = int64_t(c) * width / backdropWidth;
            const int64_t x1 = std::max(x0 + 1, int64_t(c + 1) * width / backdropWidth);
            uint64_t sum[3] = {0, 0, 0};
            for (int64_t y = y0; y < y1; ++y) {
                const uint8_t* row = rgba + (size_t(y) * size_t(width) + size_t(x0)) * 4;
                for (int64_t x = x0; x < x1; ++x, row += 4)
                    sum[0] += row[0], sum[1] += row[1], sum[2] += row[2];
            }
            const uint64_t count = uint64_t((y1 - y0) * (x1 - x0));
            uint8_t* pixel = &out[(size_t(r) * backdropWidth + size_t(c)) * 4];
            // Averages first, then dims, in whole numbers: an average of 200 becomes 90.
            for (int k = 0; k < 3; ++k)
                pixel[k] = uint8_t(sum[k] / count * dimPercent / 100);
            pixel[3] = 255;
        }
    }
    return out;
}

void buildBackdropPicture() {
    if (backdropTexture != gpu::InvalidHandle)
        gpu::destroy(gpu::TextureHandle{backdropTexture});
    backdropTexture = gpu::InvalidHandle;
    // The game and option are noted before anything can fail, so that a game without a backdrop is
    // not tried again on every call.
    backdropGameId = gameId;
    backdropCustomOption = options.customBackgrounds;
    const int entry = backdropPictureEntry(gameId);
    if (entry < 0)
        return;
    BackdropSource source;
    // A replacement is tried only while the option is on, and its failure falls through to the
    // game's picture. If that fails too, the handle stays invalid.
    if (!(backdropCustomOption && readBackdropReplacement(entry, source)) && !readBackdropGamePicture(gameId, source))
        return;
    backdropAspect = source.aspect;
    const std::vector<uint8_t> pixels = blurBackdrop(source.rgba.data(), source.width, source.height);
    backdropTexture = gpu::createTexture2D(backdropWidth, backdropHeight, false, gpu::TextureFormat::RGBA8, gpu::SamplerClamp,
                                           gpu::copy(pixels.data(), uint32_t(pixels.size())))
                          .idx;
}

// Forgets the handle without destroying it, unlike a rebuild, which destroys the old texture
// first.
void resetBackdropForTests() {
    backdropTexture = gpu::InvalidHandle;
    backdropAspect = 4.0f / 3.0f;
    backdropGameId = -1;
    backdropCustomOption = false;
}

// The aspect pointer may be null. After a failed build the handle is invalid while the aspect
// keeps its earlier value, so a caller must check the handle first.
uint16_t getBackdropTexture(float* aspect) {
    if (gameId != backdropGameId || options.customBackgrounds != backdropCustomOption)
        buildBackdropPicture();
    if (aspect)
        *aspect = backdropAspect;
    return backdropTexture;
}
