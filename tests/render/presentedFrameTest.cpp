// A game frame opened and closed as the program does it (the display layer's frame around the game
// view), on offscreen OpenGL: what the window shows afterwards is read back.
#include "gpu/gpu.h"
#include "platform/displayLayer.h"
#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "render/renderBackend.h"
#include "render/render.h"
#include "support/logCapture.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int windowWidth = 320, windowHeight = 200;

class PresentedFrame : public ::testing::Test {
protected:
    void SetUp() override {
        resetRenderBackendForTests();
        saved = displayOptions;
        displayOptions.vsync = &vsync;
        displayOptions.frameLimit = &frameLimit;
        displayOptions.integerScale = &integerScale;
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
        installScreenEffectsHooks();
        captureLog([&] { initGraphics(1, argv); });
    }
    void TearDown() override {
        if (window) {
            gpu::shutdown();
            SDL_DestroyWindow(window);
        }
        mainWindow = nullptr;
        screenEffectsStartHook = nullptr;
        sceneTargetHook = nullptr;
        screenEffectsHook = nullptr;
        resetRenderBackendForTests();
        displayOptions = saved;
    }
    // One frame in the order of the game thread's frame start and end.
    static void runGameFrame() {
        beginDisplayFrame();
        beginGameView();
        flushPrimitiveBatches();
        drawTextsView();
        endDisplayFrame();
    }
    // The window's picture after the last frame, top row first.
    static std::vector<uint8_t> windowPicture() {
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
    SDL_Window* window = nullptr;
    DisplayOptions saved;
    bool vsync = false;
    int32_t frameLimit = 0;
    int32_t integerScale = -1; // the window is one 320 x 200 multiple: the picture fills it exactly
};

TEST_F(PresentedFrame, TheBackgroundOfAGameFrameReachesTheWindow) {
    ASSERT_EQ(gameRenderSize, (DisplaySize{320, 200}));
    runGameFrame(); // the first frame makes the game textures
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = uint8_t(i);
        palette[i * 3 + 1] = uint8_t(255 - i);
        palette[i * 3 + 2] = uint8_t(i * 7);
    }
    std::vector<uint8_t> background(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            background[size_t(y * 320 + x)] = uint8_t(1 + (x / 40 + y / 40 * 8) % 200);
    std::memset(screenBuffer, 0, 64000); // no texts over the picture
    uploadPaletteTexture(palette);
    uploadBackgroundRect(background.data(), 0, 0, 320, 200);
    runGameFrame();

    const std::vector<uint8_t> pixels = windowPicture();
    for (int y = 20; y < 200; y += 40)
        for (int x = 20; x < 320; x += 40) {
            const int index = background[size_t(y * 320 + x)];
            const uint8_t* p = &pixels[(size_t(y) * windowWidth + size_t(x)) * 4];
            const std::array<uint8_t, 3> got{p[0], p[1], p[2]};
            const std::array<uint8_t, 3> want{palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
            ASSERT_EQ(got, want) << "at " << x << "," << y;
        }
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

} // namespace
