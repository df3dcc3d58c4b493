// A game frame opened and closed as the program does it (the display layer's frame around the game
// view), on offscreen OpenGL: what the window shows afterwards is read back.
#include "gpu/gpu.h"
#include "data/data.h"
#include "platform/displayLayer.h"
#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "render/renderBackend.h"
#include "render/render.h"
#include "goldenPicture.h"
#include "support/logCapture.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The window's picture of a frame: a window of its own size, the display options of the test.
class PresentedFrame : public ::testing::Test {
protected:
    void SetUp() override {
        resetRenderBackendForTests();
        saved = options;
        options.vsync = false;
        options.frameLimit = 0;
        options.integerScale = integerScale;
        options.resolution = resolution;
        options.aspect = 0;
        options.integerResolution = 0;
        std::strcpy(options.renderer, "auto");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no video driver: " << SDL_GetError();
        prepareWindowForRendering();
        window = SDL_CreateWindow("frame", 0, 0, windowWidth, windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            GTEST_SKIP() << "no OpenGL window: " << SDL_GetError();
        mainWindow = window;
        windowView.width = windowView.pixelWidth = windowWidth;
        windowView.height = windowView.pixelHeight = windowHeight;
        char name[] = "zembra";
        char* argv[] = {name, nullptr};
        captureLog([&] { initGraphics(1, argv); });
    }
    void TearDown() override {
        if (window) {
            gpu::shutdown();
            SDL_DestroyWindow(window);
        }
        mainWindow = nullptr;
        resetRenderBackendForTests();
        options = saved;
        passDisplayOptions();
    }
    // One frame in the order of the game thread's frame start and end; `scene` draws the game's part.
    static void runGameFrame(const std::function<void()>& scene = {}) {
        beginDisplayFrame();
        beginGameView();
        if (scene)
            scene();
        flushPrimitiveBatches();
        drawTextsView();
        endDisplayFrame();
    }
    // A frame to make the game textures, then the palette and the background of the test.
    void prepareScene() {
        runGameFrame();
        std::memset(screenBuffer, 0, 64000); // no texts over the picture
        uploadPaletteTexture(palette);
        uploadBackgroundRect(background.data(), 0, 0, 320, 200);
    }
    // The window's picture after the last frame, top row first.
    std::vector<uint8_t> windowPicture() const {
        std::vector<uint8_t> rows(size_t(windowWidth) * windowHeight * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        std::vector<uint8_t> upright(rows.size());
        const size_t stride = size_t(windowWidth) * 4;
        for (int y = 0; y < windowHeight; ++y)
            std::memcpy(&upright[size_t(y) * stride], &rows[size_t(windowHeight - 1 - y) * stride], stride);
        return upright;
    }
    std::array<uint8_t, 3> windowPixel(const std::vector<uint8_t>& pixels, int x, int y) const {
        const uint8_t* p = &pixels[(size_t(y) * size_t(windowWidth) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    std::array<uint8_t, 3> paletteColour(int index) const {
        return {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
    }
    int windowWidth = 320, windowHeight = 200;
    SDL_Window* window = nullptr;
    Options saved;
    int32_t integerScale = -1; // the window is one 320 x 200 multiple: the picture fills it exactly
    int32_t resolution = 0;
    uint8_t palette[768] = {};
    std::vector<uint8_t> background = std::vector<uint8_t>(64000);
};

// Squares of 40 pixels, each of its own index, over a palette of distinct colours.
class CheckeredFrame : public PresentedFrame {
protected:
    CheckeredFrame() {
        for (int i = 0; i < 256; ++i) {
            palette[i * 3] = uint8_t(i);
            palette[i * 3 + 1] = uint8_t(255 - i);
            palette[i * 3 + 2] = uint8_t(i * 7);
        }
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                background[size_t(y * 320 + x)] = uint8_t(1 + (x / 40 + y / 40 * 8) % 200);
    }
};

TEST_F(CheckeredFrame, TheBackgroundOfAGameFrameReachesTheWindow) {
    ASSERT_EQ(gameRenderSize, (DisplaySize{320, 200}));
    prepareScene();
    runGameFrame();

    const std::vector<uint8_t> pixels = windowPicture();
    for (int y = 20; y < 200; y += 40)
        for (int x = 20; x < 320; x += 40)
            ASSERT_EQ(windowPixel(pixels, x, y), paletteColour(background[size_t(y * 320 + x)])) << "at " << x << "," << y;
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// A window twice the render size each way (resolution 320, no integer scaling): each game pixel
// covers 2 x 2 window pixels.
class WideWindowFrame : public CheckeredFrame {
protected:
    WideWindowFrame() {
        windowWidth = 640;
        windowHeight = 400;
        integerScale = 0;
        resolution = 320;
    }
};

TEST_F(WideWindowFrame, AMaskedBodyDrawnLastLeavesTheWholePicture) {
    ASSERT_EQ(gameRenderSize, (DisplaySize{320, 200}));
    ASSERT_EQ(viewport, (DisplayRect{0, 0, 640, 400}));
    std::vector<uint8_t> mask(64000, 0);
    for (int y = 30; y < 50; ++y)
        std::memset(&mask[size_t(y * 320 + 30)], 1, 20);
    buildMaskTexture(mask.data(), 0, 0, 30, 30, 49, 49);
    prepareScene();
    // The body's square, then its mask cut to the body's box: the last draws of the game view.
    runGameFrame([] {
        setStencilRef(16);
        const float body[] = {20, 20, 100, 60, 20, 100, 60, 60, 100, 20, 60, 100};
        drawPolygonPrimitive(body, 4, 0xE5, 0, nullptr);
        flushPrimitiveBatches();
        submitMaskLayerInBox(0, 0, 20, 20, 59, 59);
        setStencilRef(0);
    });

    const std::vector<uint8_t> pixels = windowPicture();
    EXPECT_EQ(windowPixel(pixels, 2 * 25, 2 * 25), paletteColour(0xE5)); // the body
    EXPECT_EQ(windowPixel(pixels, 2 * 40, 2 * 40), paletteColour(background[40 * 320 + 40])); // the mask over it
    for (int y = 20; y < 200; y += 40) // every square beside the body, also right of x 320 and below y 200 of the window
        for (int x = 20; x < 320; x += 40)
            if (x > 60 || y > 60) {
                ASSERT_EQ(windowPixel(pixels, 2 * x + 1, 2 * y + 1), paletteColour(background[size_t(y * 320 + x)]))
                    << "at " << x << "," << y;
            }
    EXPECT_EQ(windowPixel(pixels, 639, 399), paletteColour(background[199 * 320 + 319]));
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// Glass over grey stripes: the glass's bank is 16 colours of rising brightness; each stripe's grey
// lies between two of them.
class GlassFrame : public PresentedFrame {
protected:
    GlassFrame() {
        for (int k = 0; k < 16; ++k) {
            const int bank = 0x30 + k, grey = 0x80 + k;
            palette[bank * 3] = uint8_t(std::min(255, 16 * k + 10));
            palette[bank * 3 + 1] = uint8_t(12 * k + 20);
            palette[bank * 3 + 2] = uint8_t(40 + 8 * k);
            palette[grey * 3] = palette[grey * 3 + 1] = palette[grey * 3 + 2] = uint8_t(k * 17);
        }
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                background[size_t(y * 320 + x)] = uint8_t(0x80 + x / 20 % 16);
    }
    static double luminance(const double c[3]) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }
    // The glass of bank 3 over a picture colour, worked out here from the palette: the bank's nearest
    // darker and brighter colours by luminance, mixed by where the picture's luminance lies between.
    std::array<double, 3> glassOver(int index) const {
        double scene[3], dark[3] = {}, bright[3] = {};
        for (int c = 0; c < 3; ++c)
            scene[c] = palette[index * 3 + c] / 255.0;
        const double lum = luminance(scene);
        double darkLum = -1, brightLum = 2;
        for (int i = 0; i < 16; ++i) {
            double colour[3];
            for (int c = 0; c < 3; ++c)
                colour[c] = palette[(0x30 + i) * 3 + c] / 255.0;
            const double l = luminance(colour);
            if (l <= lum && l > darkLum)
                darkLum = l, std::copy(colour, colour + 3, dark);
            if (l >= lum && l < brightLum)
                brightLum = l, std::copy(colour, colour + 3, bright);
        }
        std::array<double, 3> out{};
        for (int c = 0; c < 3; ++c) {
            if (darkLum >= 0 && brightLum <= 1)
                out[size_t(c)] =
                    brightLum > darkLum ? dark[c] + (bright[c] - dark[c]) * (lum - darkLum) / (brightLum - darkLum) : dark[c];
            else if (brightLum <= 1)
                out[size_t(c)] = brightLum > 0 ? bright[c] * lum / brightLum : bright[c];
            else
                out[size_t(c)] = dark[c];
            out[size_t(c)] *= 255.0;
        }
        return out;
    }
};

TEST_F(GlassFrame, GlassDrawnWithDepthSlicesShowsThePictureThroughItsBank) {
    prepareScene();
    runGameFrame([] {
        setDepthSlice(5);
        const float glass[] = {40, 40, 100, 280, 40, 100, 280, 160, 100, 40, 160, 100};
        drawPolygonPrimitive(glass, 4, 0x30, 2, nullptr);
        flushPrimitiveBatches();
        setDepthSlice(-1);
    });
    EXPECT_TRUE(glassVertices.empty());

    const std::vector<uint8_t> pixels = windowPicture();
    for (int x = 10; x < 320; x += 20) {
        const int index = background[size_t(100 * 320 + x)];
        const std::array<uint8_t, 3> got = windowPixel(pixels, x, 100);
        if (x < 40 || x >= 280) {
            EXPECT_EQ(got, paletteColour(index)) << "beside the glass at " << x;
            continue;
        }
        const std::array<double, 3> want = glassOver(index);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 2.0) << "channel " << c << " at " << x;
    }
    EXPECT_EQ(windowPixel(pixels, 100, 20), paletteColour(background[20 * 320 + 100])); // above the glass
    expectGolden(pixels, "glassOverStripes");
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

} // namespace
