// The snapshot of the game's picture on offscreen OpenGL: what is read back is what was drawn, top
// row first, never before the read has arrived; capture stops while a screen is open; the
// background copy draws upright and faded. And the fades through the post effects' brightness.
// A program of its own: the post effects, once made, stay for the rest of the process.
#include "frontend/frontend.h"
#include "frontend/inventoryBackdrops.h"

#include "gpu/gpu.h"
#include "platform/platform.h"
#include "render/render.h"
#include "../render/goldenPicture.h" // the render back end's reset

#include "support/gpuWindow.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/mainSide.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;
constexpr uint32_t red = 0xFF0000FF, blue = 0x0000FFFF, green = 0x00FF00FF;
constexpr int sceneWidth = 64, sceneHeight = 40;

class Snapshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gl = new GpuWindow;
        if (!gl->open(32, 32))
            return;
        resetRenderBackendForTests(); // an earlier suite's handles belonged to its own rendering library
        startScreenEffects(sceneWidth, sceneHeight);
    }
    static void TearDownTestSuite() {
        resetSnapshotForTests();
        delete gl;
        gl = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(gl->isOpen()) << gl->error;
        resetSnapshotForTests();
        paletteFadeLevel = 1.0f;
    }
    // The scene target: its top half in one colour, its bottom half in another.
    static void paintScene(uint32_t top, uint32_t bottom) {
        uint16_t frameBuffer = 0xFFFF, colour = 0xFFFF, copy = 0xFFFF;
        ASSERT_TRUE(getGlassTargets(&frameBuffer, &colour, &copy));
        const uint16_t half = sceneHeight / 2;
        const struct {
            gpu::ViewId view;
            uint16_t y;
            uint32_t rgba;
        } halves[2] = {{0, 0, top}, {2, half, bottom}};
        for (const auto& h : halves) {
            gpu::setViewFrameBuffer(h.view, gpu::FrameBufferHandle{frameBuffer});
            gpu::setViewRect(h.view, 0, h.y, sceneWidth, half);
            gpu::setViewClear(h.view, gpu::ClearColor, h.rgba);
            gpu::touch(h.view);
        }
    }
    // Frames until the read has arrived. The GPU finishes it on its own time (a software renderer
    // can take several empty frames), so the frames are spaced out, within a limit at the machine's pace.
    static bool finishWithinFrames() {
        return waitPaced(std::chrono::seconds(5), [] {
            if (finishSnapshotRead())
                return true;
            gpu::frame();
            return false;
        }, std::chrono::milliseconds(1));
    }
    static Rgba snapshotPixel(int x, int y) {
        const uint8_t* p = getSnapshotPixels() + (size_t(y) * size_t(getSnapshotWidth()) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static GpuWindow* gl;
};
GpuWindow* Snapshot::gl = nullptr;

constexpr Rgba redPixel{255, 0, 0, 255}, bluePixel{0, 0, 255, 255}, greenPixel{0, 255, 0, 255};

TEST_F(Snapshot, ReadBackHoldsTheFrameTopRowFirstAndNothingWhilePending) {
    paintScene(red, blue);
    requestSnapshot();
    takeSnapshot();
    gpu::frame();
    readSnapshot();
    EXPECT_FALSE(isSnapshotRequested());
    EXPECT_FALSE(finishSnapshotRead()) << "the read cannot have arrived before a frame ran it";
    EXPECT_EQ(getSnapshotPixels(), nullptr);
    EXPECT_EQ(getSnapshotWidth(), 0);
    ASSERT_TRUE(finishWithinFrames());
    ASSERT_NE(getSnapshotPixels(), nullptr);
    EXPECT_EQ(getSnapshotWidth(), sceneWidth);
    EXPECT_EQ(getSnapshotHeight(), sceneHeight);
    const std::vector<std::tuple<int, int, Rgba>> corners = {
        {0, 0, redPixel}, {63, 19, redPixel}, {0, 20, bluePixel}, {63, 39, bluePixel}};
    for (const auto& [x, y, expected] : corners) {
        SCOPED_TRACE(y);
        EXPECT_EQ(snapshotPixel(x, y), expected);
    }
}

TEST_F(Snapshot, CaptureStopsWhileAScreenIsOpenAndResumesOnRequest) {
    paintScene(red, blue);
    requestSnapshot();
    takeSnapshot();
    gpu::frame();
    readSnapshot(); // a screen opens: the textures keep this frame
    paintScene(green, green);
    takeSnapshot();
    gpu::frame();
    ASSERT_TRUE(finishWithinFrames());
    EXPECT_EQ(snapshotPixel(5, 5), redPixel);
    readSnapshot();
    ASSERT_TRUE(finishWithinFrames());
    EXPECT_EQ(snapshotPixel(5, 30), bluePixel) << "a second read while closed still sees the kept frame";

    requestSnapshot(); // the screen closes
    paintScene(green, green);
    takeSnapshot();
    gpu::frame();
    readSnapshot();
    ASSERT_TRUE(finishWithinFrames());
    EXPECT_EQ(snapshotPixel(5, 5), greenPixel);
    EXPECT_EQ(snapshotPixel(5, 30), greenPixel);
}

// The third game's inventory: the dimmed scene is first the 8-bit picture's, and on the fourth
// frame the snapshot's, each pixel the nearest palette entry's dimmed colour.
TEST_F(Snapshot, TheDimmedSceneIsRemadeFromTheSnapshotOnTheFourthFrame) {
    const auto dimmed = [](int x, int y) { return int(dimmedScreen.at(size_t(y * screenWidth + x))); };
    allocateAuxScreenBuffer();
    std::memset(auxScreenBuffer, 6, screenBytes);
    uint8_t savedPalette[768];
    std::memcpy(savedPalette, currentPalette, sizeof savedPalette);
    std::memset(currentPalette, 128, sizeof currentPalette);
    const uint8_t redEntry[3] = {250, 0, 0}, blueEntry[3] = {0, 0, 250}, exactRedBelow16[3] = {255, 0, 0};
    std::memcpy(currentPalette + 40 * 3, redEntry, 3);       // dims to 120 + ((40 >> 1) & 7) = 124
    std::memcpy(currentPalette + 70 * 3, blueEntry, 3);      // dims to 120 + ((70 >> 1) & 7) = 123
    std::memcpy(currentPalette + 3 * 3, exactRedBelow16, 3); // an interface colour: never taken
    paintScene(red, blue);
    requestSnapshot();
    takeSnapshot();
    gpu::frame();
    buildDimmedScreen();
    EXPECT_EQ(dimmed(0, 0), 123); // 120 + ((6 >> 1) & 7)
    ASSERT_TRUE(finishWithinFrames());
    std::vector<bool> answers;
    for (int frame = 0; frame < 5; ++frame)
        answers.push_back(updateDimmedScreen());
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(dimmed(0, 0), 124);
    EXPECT_EQ(dimmed(319, 99), 124);
    EXPECT_EQ(dimmed(0, 100), 123);
    EXPECT_EQ(dimmed(319, 199), 123);
    freeDimmedScreen();
    EXPECT_TRUE(isSnapshotRequested());
    std::memcpy(currentPalette, savedPalette, sizeof savedPalette);
}

TEST_F(Snapshot, BackgroundDrawsTheLastFrameUprightAndFaded) {
    drawSnapshotBackground();
    EXPECT_FALSE(takeBackgroundDrawnFlag()) << "nothing to draw before the first capture";
    paintScene(red, blue);
    requestSnapshot();
    takeSnapshot();
    gpu::frame();

    const gpu::TextureHandle target = gpu::createTexture2D(32, 20, false, gpu::TextureFormat::RGBA8,
                                                           gpu::TextureRenderTarget | gpu::TextureReadBack | gpu::SamplerClamp);
    const gpu::FrameBufferHandle targetBuffer = gpu::createFrameBuffer(1, &target, true);
    for (const float fade : {1.0f, 0.5f}) {
        SCOPED_TRACE(fade);
        gpu::setViewFrameBuffer(0, targetBuffer);
        gpu::setViewRect(0, 0, 0, 32, 20);
        gpu::setViewClear(0, gpu::ClearColor, 0x000000FF);
        gpu::setViewFrameBuffer(2, gpu::FrameBufferHandle{});
        gpu::setViewClear(2, gpu::ClearNone);
        paletteFadeLevel = fade;
        drawSnapshotBackground();
        EXPECT_TRUE(takeBackgroundDrawnFlag());
        EXPECT_FALSE(takeBackgroundDrawnFlag());
        gpu::frame();
        std::vector<uint8_t> stored(32 * 20 * 4);
        const uint32_t ready = gpu::readTexture(target, stored.data());
        for (int i = 0; i < 4 && gpu::frame() < ready; ++i) {
        }
        const bool bottomFirst = gpu::getCaps()->originBottomLeft;
        auto at = [&](int x, int y) {
            const int row = bottomFirst ? 19 - y : y;
            const uint8_t* p = &stored[(size_t(row) * 32 + size_t(x)) * 4];
            return Rgba{p[0], p[1], p[2], 255};
        };
        const int full = int(std::lround(255 * fade));
        EXPECT_NEAR(at(3, 2)[0], full, 2);
        EXPECT_EQ(at(3, 2)[2], 0);
        EXPECT_NEAR(at(28, 17)[2], full, 2);
        EXPECT_EQ(at(28, 17)[0], 0);
    }
    gpu::destroy(targetBuffer);
}

// ---- Fades through the post effects (over the Noop renderer: only their brightness counts) ----

std::vector<int> shownBrightness;
void noteBrightness() { shownBrightness.push_back(int(std::lround(getScreenFadeLevel() * 256.0f))); }

TEST(FadeOverScene, BrightnessFrameByFrameAndTheFadeLines) {
    gpu::Init noRenderer;
    noRenderer.type = gpu::RendererType::Noop;
    ASSERT_TRUE(gpu::init(noRenderer));
    startScreenEffects(8, 8);
    ASSERT_TRUE(hasScreenEffects());
    restartFrameHandOver();
    drawFrameHook = frameClosingWith<noteBrightness>; // the frames are only looked at, not drawn
    PlayerSide player(tickPeriodNs, std::vector<std::function<void()>>(200, [] {}));
    beginGameFrame();
    setScreenFadeLevel(1.0f);

    shownBrightness.clear();
    std::string log = captureLog([] { fadeOutScreen(16, 0); });
    EXPECT_EQ(countOf(log, "[FADE] out: 17 frames, 17 ticks\n"), 1) << log;
    std::vector<int> expected; // each frame shows the brightness set for it
    for (int level = 256; level >= 0; level -= 16)
        expected.push_back(level);
    EXPECT_EQ(shownBrightness, expected);
    EXPECT_EQ(getScreenFadeLevel(), 0.0f);
    EXPECT_FALSE(menuScreenOpen);

    shownBrightness.clear();
    log = captureLog([] { fadeOutScreen(16, 0); });
    EXPECT_EQ(countOf(log, "[FADE] out: already black\n"), 1) << log;
    EXPECT_TRUE(shownBrightness.empty()) << "already black: no frame taken";

    shownBrightness.clear();
    log = captureLog([] { fadeInScreen(32, 0); });
    EXPECT_EQ(countOf(log, "[FADE] in: 8 frames, 8 ticks\n"), 1) << log;
    expected.clear();
    for (int level = 0; level < 256; level += 32)
        expected.push_back(level);
    EXPECT_EQ(shownBrightness, expected);
    EXPECT_EQ(getScreenFadeLevel(), 1.0f);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);

    player.finish();
    drawFrameHook = nullptr;
    gpu::shutdown();
}

} // namespace
