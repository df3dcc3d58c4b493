/*
 * Turns pictures built into the program into SDL textures. The cover is decoded once to RGBA, and
 * from those pixels come a colour, a blurred and a grey texture; the controller drawing gives one
 * blended texture. The pixel work is kept apart from the renderer, so blurring and greying run on
 * plain memory and makeStaticTexture does the upload. The decoded pixels are freed here, while the
 * textures pass to the caller.
 */
#include "launcher/launcherPictures.h"

#include "data/data.h"
#include "launcher/launcherFiles.h"

#include <stb_image.h>

#include <algorithm>

#include "launcherPicturesEmbedded.h"

namespace {

constexpr int blurredWidth = 96;
constexpr int coverKind = 3;

// One box pass of 9 along rows (step 1) or columns (step = width), edges repeated.
void boxPass(const std::vector<float>& in, std::vector<float>& out, int w, int h, bool vertical) {
    // The two buffers must differ: each sum reads neighbours that writing in place would already
    // have changed.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (int k = -4; k <= 4; ++k) {
                    // At x = 0 the offsets -4 to 0 all read column 0, so there are still nine
                    // samples and the edges do not darken.
                    const int sx = vertical ? x : std::clamp(x + k, 0, w - 1);
                    const int sy = vertical ? std::clamp(y + k, 0, h - 1) : y;
                    sum += in[(size_t(sy) * w + sx) * 3 + c];
                }
                out[(size_t(y) * w + x) * 3 + c] = sum / 9.0f;
            }
}

// Writes the size only when the name is found; otherwise returns null and leaves it alone.
const uint8_t* embeddedPicture(const char* name, size_t* size) {
    for (size_t i = 0; i < launcherPictures::embeddedFileCount; ++i)
        if (std::string_view(launcherPictures::embeddedFiles[i].name) == name) {
            *size = launcherPictures::embeddedFiles[i].size;
            return launcherPictures::embeddedFiles[i].bytes;
        }
    return nullptr;
}

} // namespace

std::vector<uint8_t> blurCoverPixels(const uint8_t* rgba, int width, int height, int* blurredHeight) {
    const int w = blurredWidth;
    // A 600 x 900 picture gives 144 rows; a very flat one would give 0 and is held at 1. The width
    // must not be 0.
    const int h = std::max(1, int(int64_t(height) * w / width));
    std::vector<float> a(size_t(w) * h * 3), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Nearest sample, rounded down: the last column, 95 * width / 96, stays inside the
            // picture.
            const int64_t sx = int64_t(x) * width / w, sy = int64_t(y) * height / h;
            const uint8_t* p = rgba + (size_t(sy) * size_t(width) + size_t(sx)) * 4;
            for (int c = 0; c < 3; ++c)
                a[(size_t(y) * w + x) * 3 + c] = float(p[c]);
        }
    // Each round goes from a to b and back, so the result always ends in a.
    for (int round = 0; round < 3; ++round) {
        boxPass(a, b, w, h, true);
        boxPass(b, a, w, h, false);
    }
    const float background[3] = {14.0f, 10.0f, 16.0f};
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // Keeps 30% of the distance from the background: a red of 255 becomes 86, a red of 0
        // becomes 9, so the cast stays in range.
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] = uint8_t(int((a[i * 3 + c] - background[c]) * 0.3f + background[c]));
        out[i * 4 + 3] = 255;
    }
    *blurredHeight = h;
    return out;
}

void turnPixelsGrey(uint8_t* rgba, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i) {
        uint8_t* p = rgba + i * 4;
        // The weights add up to 1000, so white stays 255 and pure red becomes 76.
        const uint8_t g = uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
        p[0] = p[1] = p[2] = g;
    }
}

SDL_Texture* makeStaticTexture(SDL_Renderer* renderer, const uint8_t* rgba, int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture)
        return nullptr;
    // SDL copies the pixels here, so the caller may change or free them afterwards.
    SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* makeBlurredCover(SDL_Renderer* renderer, const uint8_t* rgba, int width, int height) {
    int h = 0;
    std::vector<uint8_t> pixels = blurCoverPixels(rgba, width, height, &h);
    return makeStaticTexture(renderer, pixels.data(), blurredWidth, h);
}

CoverTextures loadCoverTextures(SDL_Renderer* renderer, int gameKind) {
    CoverTextures cover;
    if (gameKind != coverKind)
        return cover;
    size_t size = 0;
    const uint8_t* bytes = embeddedPicture("LauncherCover.jpg", &size);
    int width = 0, height = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds, as the pixel steps below expect.
    stbi_uc* pixels = bytes ? stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4) : nullptr;
    if (!pixels) {
        launcherLog("Cover %d could not be decoded", gameKind + 1);
        return cover;
    }
    cover.colour = makeStaticTexture(renderer, pixels, width, height);
    cover.blurred = makeBlurredCover(renderer, pixels, width, height);
    // Greys the shared pixels in place, so the colour and blurred textures have to be made before
    // it.
    turnPixelsGrey(pixels, size_t(width) * size_t(height));
    cover.grey = makeStaticTexture(renderer, pixels, width, height);
    stbi_image_free(pixels);
    cover.width = width;
    cover.height = height;
    return cover;
}

void freeCoverTextures(CoverTextures& cover) {
    for (SDL_Texture* texture : {cover.colour, cover.grey, cover.blurred})
        if (texture)
            SDL_DestroyTexture(texture);
    // Emptying the record makes a second call harmless.
    cover = CoverTextures{};
}

SDL_Texture* loadControllerDrawing(SDL_Renderer* renderer, float* aspect) {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = findEmbeddedFile("ControllerDrawing.png", &bytes, &size)
                          ? stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4)
                          : nullptr;
    // On this path the aspect is left unwritten.
    if (!pixels) {
        launcherLog("The controller drawing could not be decoded");
        return nullptr;
    }
    SDL_Texture* texture = makeStaticTexture(renderer, pixels, width, height);
    if (texture)
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    *aspect = float(height) / float(width);
    stbi_image_free(pixels);
    return texture;
}
