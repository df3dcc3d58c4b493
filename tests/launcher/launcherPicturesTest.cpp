// The launcher's pictures: the blurred and grey covers' pixel sums, and the textures made of the
// embedded cover and controller drawing on a software renderer.
#include "launcher/launcherPictures.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Builds a tightly packed, opaque picture of one colour, four bytes a pixel in the order red,
// green, blue, alpha. The size_t cast comes first so that the whole product is computed in that
// type.
std::vector<uint8_t> plainPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    return pixels;
}

// Averaging leaves a flat picture flat, so only the dimming shows: each channel keeps 30 % of its
// distance from the background (14, 10, 16), and the fraction is dropped. White's red gives (255 -
// 14) * 0.3 + 14 = 86.3, so 86; black's gives 9.8, so 9.
TEST(LauncherPictures, PlainPicturesBlurIntoTheDimmedBackground) {
    struct Case {
        uint8_t value;
        std::array<uint8_t, 4> expected;
    };
    for (const Case& c : {Case{255, {86, 83, 87, 255}}, Case{0, {9, 7, 11, 255}}}) {
        std::vector<uint8_t> picture = plainPicture(192, 256, c.value, c.value, c.value);
        int height = 0;
        std::vector<uint8_t> blurred = blurCoverPixels(picture.data(), 192, 256, &height);
        ASSERT_EQ(height, 128);
        ASSERT_EQ(blurred.size(), size_t(96 * 128 * 4));
        for (size_t i = 0; i < blurred.size(); i += 4)
            ASSERT_EQ((std::array<uint8_t, 4>{blurred[i], blurred[i + 1], blurred[i + 2], blurred[i + 3]}), c.expected) << i;
    }
}

TEST(LauncherPictures, TheBlurredPictureIs96ColumnsWide) {
    struct Case {
        int width, height, rows;
    };
    // The rows are 96 * height / width rounded down, but at least one: 1200 * 96 / 896 = 128.57
    // gives 128, 5 * 96 / 1000 = 0.48 gives 1. A picture narrower than 96 columns is enlarged, so
    // 50 x 10 gets 19 rows.
    for (const Case& c : {Case{896, 1200, 128}, Case{96, 96, 96}, Case{1000, 5, 1}, Case{50, 10, 19}}) {
        std::vector<uint8_t> picture = plainPicture(c.width, c.height, 10, 20, 30);
        int height = 0;
        EXPECT_EQ(blurCoverPixels(picture.data(), c.width, c.height, &height).size(), size_t(96 * c.rows * 4));
        EXPECT_EQ(height, c.rows) << c.width << " x " << c.height;
    }
}

TEST(LauncherPictures, TheBlurAveragesNineNeighboursThreeTimesEachWay) {
    // One bright column in a black picture: the vertical passes leave it as it is, the horizontal
    // ones spread it over 25 columns.
    const int w = 96, h = 4;
    // The picture is already 96 columns wide, so no resizing disturbs the column before the blur.
    std::vector<uint8_t> picture = plainPicture(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        picture[(size_t(y) * w + 48) * 4] = 255;
    int height = 0;
    std::vector<uint8_t> blurred = blurCoverPixels(picture.data(), w, h, &height);
    // The three box passes on one row, in doubles (integer part after the pull).
    std::vector<double> row(w, 0.0);
    row[48] = 255;
    for (int round = 0; round < 3; ++round) {
        // Each pass needs a row of its own: a sum reads up to four columns to the left, which must
        // still hold the values of the pass before.
        std::vector<double> next(w);
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int k = -4; k <= 4; ++k)
                sum += row[size_t(std::clamp(x + k, 0, w - 1))];
            next[size_t(x)] = sum / 9;
        }
        row = next;
    }
    // Compares the red channel of the top row; a difference of one is allowed for rounding between
    // the passes.
    for (int x = 0; x < w; ++x)
        EXPECT_NEAR(blurred[size_t(x) * 4], int((row[size_t(x)] - 14) * 0.3 + 14), 1) << x;
    // 255 * 61 / 729 is about 21.34, which the dimming turns into 16.2, so 16.
    EXPECT_EQ(blurred[size_t(48) * 4], int((255.0 * 61 / 729 - 14) * 0.3 + 14)); // the centre keeps 61 of 729
}

TEST(LauncherPictures, GreyUsesIntegerLuma) {
    std::vector<uint8_t> pixels = {255, 0, 0, 7, 0, 255, 0, 255, 0, 0, 255, 1, 10, 200, 30, 128};
    // The count is in pixels, not bytes. Weights of about 0.299, 0.587 and 0.114 are rounded down:
    // pure green gives 149.7, so 149. The fourth byte of each pixel, alpha, stays as it was.
    turnPixelsGrey(pixels.data(), 4);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{76, 76, 76, 7, 149, 149, 149, 255, 29, 29, 29, 1, 123, 123, 123, 128}));
}

// Gives each test a software renderer that draws into a surface in memory, so no window is needed.
// TearDown destroys the renderer before the surface it draws into.
class LauncherPicturesOnRenderer : public testing::Test {
protected:
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    static void expectSize(SDL_Texture* texture, int width, int height) {
        ASSERT_NE(texture, nullptr);
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
};

TEST_F(LauncherPicturesOnRenderer, TheCoverGivesThreeTextures) {
    CoverTextures cover = loadCoverTextures(renderer, 3);
    EXPECT_EQ(cover.width, 896);
    EXPECT_EQ(cover.height, 1200);
    expectSize(cover.colour, 896, 1200);
    expectSize(cover.grey, 896, 1200);
    expectSize(cover.blurred, 96, 128);
    // Freeing also resets the struct, so its pointers and sizes no longer describe the destroyed
    // textures.
    freeCoverTextures(cover);
    EXPECT_EQ(cover.colour, nullptr);
    EXPECT_EQ(cover.width, 0);

    CoverTextures none = loadCoverTextures(renderer, 0); // only the main game has a cover
    EXPECT_EQ(none.colour, nullptr);
    EXPECT_EQ(none.height, 0);
}

TEST_F(LauncherPicturesOnRenderer, TheBackdropMeetsTheBackgroundAtItsSides) {
    // The blurred cover copied 1:1 onto a surface of its size: its outer columns are the window's
    // background colour exactly, so the backdrop's edges and the window's background meet.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 96, 128, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* copier = SDL_CreateSoftwareRenderer(target);
    // A texture belongs to the renderer that made it, so the cover is loaded with the copier and
    // not with the fixture's renderer.
    CoverTextures cover = loadCoverTextures(copier, 3);
    ASSERT_NE(cover.blurred, nullptr);
    // Without blending the copy replaces the target's pixels, so the comparison below sees the
    // texture's own colours.
    SDL_SetTextureBlendMode(cover.blurred, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(copier, cover.blurred, nullptr, nullptr);
    // SDL may queue draw commands; presenting carries them out before the surface's pixels are
    // read.
    SDL_RenderPresent(copier);
    const uint8_t* pixels = static_cast<const uint8_t*>(target->pixels);
    for (int y = 0; y < 128; ++y)
        for (int x : {0, 1, 94, 95}) {
            // Rows are stepped by the pitch, which is in bytes and may include padding.
            const uint8_t* p = pixels + y * target->pitch + x * 4;
            ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{14, 10, 16})) << x << ", " << y;
        }
    const uint8_t* middle = pixels + 64 * target->pitch + 48 * 4;
    EXPECT_NE((std::array<int, 3>{middle[0], middle[1], middle[2]}), (std::array<int, 3>{14, 10, 16})); // the scene
    freeCoverTextures(cover);
    SDL_DestroyRenderer(copier);
    SDL_FreeSurface(target);
}

TEST_F(LauncherPicturesOnRenderer, TheControllerDrawingKeepsItsAspect) {
    float aspect = 0;
    SDL_Texture* drawing = loadControllerDrawing(renderer, &aspect);
    expectSize(drawing, 1400, 862);
    // The aspect is height divided by width, about 0.616 here.
    EXPECT_FLOAT_EQ(aspect, 862.0f / 1400.0f);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(drawing, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    // The caller owns the drawing and destroys it while its renderer still exists.
    SDL_DestroyTexture(drawing);
}

} // namespace
