// A game frame opened and closed as the program does it (the display layer's frame around the game
// view), on offscreen OpenGL: what the window shows afterwards is read back.
#include "gpu/gpu.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/displayLayer.h"
#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"
#include "render/renderBackend.h"
#include "render/render.h"
#include "render/cameras.h"
#include "render/screenEffects.h"
#include "platform/engineHooks.h"
#include "options/options.h"
#include "goldenPicture.h"
#include "support/glDriver.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/missingTools.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Draws frames until the snapshot's read (asked for) has arrived, within ten seconds at the
// machine's pace; whether it came.
bool snapshotReadArrives() {
    const auto arrived = [] {
        if (finishSnapshotRead())
            return true;
        gpu::frame();
        std::this_thread::yield();
        return false;
    };
    return waitPaced(std::chrono::seconds(10), arrived, std::chrono::milliseconds(0));
}

// The window's picture of a frame: a window of its own size, the display options of the test.
class PresentedFrame : public ::testing::Test {
protected:
    void SetUp() override {
        resetRenderBackendForTests();
        resetSnapshotForTests(); // no texture of an earlier test's library stands for the snapshot
        saved = options;
        options.vsync = false;
        options.frameLimit = 0;
        options.integerScale = integerScale;
        options.resolution = resolution;
        options.aspect = 0;
        options.integerResolution = 0;
        std::strcpy(options.renderer, "auto");
        // The game's screen as the program starts with it: no text of an earlier test over the picture.
        std::memset(screenBuffer, 0, 64000);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            SKIP_WITHOUT_TOOL() << "no video driver: " << SDL_GetError();
        startGlDriverOnce();
        prepareWindowForRendering();
        window = SDL_CreateWindow("frame", 0, 0, windowWidth, windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            SKIP_WITHOUT_TOOL() << "no OpenGL window: " << SDL_GetError();
        mainWindow = window;
        windowView.width = windowView.pixelWidth = windowWidth;
        windowView.height = windowView.pixelHeight = windowHeight;
        char name[] = "zembra";
        char* argv[] = {name, nullptr};
        gpu::setTrace(traceStart);
        startLog = captureLog([&] { initGraphics(1, argv); });
    }
    void TearDown() override {
        gpu::setTrace(false);
        gpu::takeTrace();
        if (window) {
            gpu::shutdown();
            SDL_DestroyWindow(window);
        }
        mainWindow = nullptr;
        resetRenderBackendForTests();
        resetSnapshotForTests();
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
    bool traceStart = false;   // the library's trace on from before initGraphics
    std::string startLog;      // what initGraphics logged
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

// The options window and the custom pictures reach the frame only through their two hooks: left
// null (a build without them) the frame runs and shows the game even with the window open; set,
// the frame's start runs its hook before the UI frame opens and its end runs the other inside it.
int frameBeginCalls = 0, windowCalls = 0;
bool beganInsideUiFrame = false, windowInsideUiFrame = false;

TEST_F(CheckeredFrame, TheOptionsWindowAndTheCustomPicturesComeOnlyThroughTheirHooks) {
    ASSERT_EQ(frameBeginHook, nullptr);
    ASSERT_EQ(optionsWindowHook, nullptr);
    ASSERT_FALSE(isOptionsWindowOpen());
    toggleOptionsWindow(); // as the options action would, were it installed
    prepareScene();
    runGameFrame();
    runGameFrame();
    EXPECT_EQ(ImGui::FindWindowByName("##advancedOptions"), nullptr) << "the frame drew the options window itself";
    const std::vector<uint8_t> pixels = windowPicture();
    EXPECT_EQ(windowPixel(pixels, 20, 20), paletteColour(background[20 * 320 + 20]));

    frameBeginCalls = windowCalls = 0;
    frameBeginHook = [] {
        ++frameBeginCalls;
        beganInsideUiFrame = GImGui->WithinFrameScope;
    };
    optionsWindowHook = [] {
        ++windowCalls;
        windowInsideUiFrame = GImGui->WithinFrameScope;
    };
    for (int frame = 0; frame < 3; ++frame)
        runGameFrame();
    frameBeginHook = nullptr;
    optionsWindowHook = nullptr;
    toggleOptionsWindow();
    EXPECT_EQ(frameBeginCalls, 3);
    EXPECT_EQ(windowCalls, 3);
    EXPECT_FALSE(beganInsideUiFrame) << "the frame's start may still change the UI's fonts";
    EXPECT_TRUE(windowInsideUiFrame);
}

// What the first frame draws with is made at the start, and its draws into the window are rehearsed
// there, in the submission of resources before the start's wait: the first frame (faded, as the
// game's first is) makes no program and draws only with rehearsed ones.
class StartingFrame : public CheckeredFrame {
protected:
    StartingFrame() { traceStart = true; }
};

// The default renderer option asks for no back end: the start says so and names the one it got,
// and no other.
TEST_F(CheckeredFrame, ADefaultStartNamesOnlyTheBackEndItStarts) {
    EXPECT_NE(startLog.find("[BGFX] Using auto renderer (from config)\n"), std::string::npos) << startLog;
    EXPECT_NE(startLog.find("[BGFX] BGFX initialized successfully with renderer: OpenGL\n"), std::string::npos) << startLog;
    EXPECT_EQ(startLog.find("requested"), std::string::npos) << startLog;
    EXPECT_EQ(startLog.find("Direct3D"), std::string::npos) << startLog;
}

TEST_F(StartingFrame, TheFirstFrameDrawsOnlyWithProgramsMadeAndRehearsedAtTheStart) {
    std::vector<unsigned> rehearsed;
    for (const std::string& line : gpu::takeTrace())
        if (unsigned view = 0, program = 0; std::sscanf(line.c_str(), "rehearse view %u program %u", &view, &program) == 2)
            rehearsed.push_back(program);
    EXPECT_EQ(rehearsed.size(), 2u); // the background's and the fade's
    setScreenFadeLevel(0.5f);
    runGameFrame();
    int draws = 0;
    for (const std::string& line : gpu::takeTrace()) {
        EXPECT_NE(line.rfind("create program", 0), 0u) << line;
        if (unsigned view = 0, program = 0; std::sscanf(line.c_str(), "draw view %u program %u", &view, &program) == 2) {
            ++draws;
            EXPECT_NE(std::find(rehearsed.begin(), rehearsed.end(), program), rehearsed.end()) << line;
        }
    }
    EXPECT_GE(draws, 2);
}

TEST_F(CheckeredFrame, ANewPaletteAndANewPartOfTheBackgroundShowInTheNextFrame) {
    prepareScene();
    runGameFrame();
    ASSERT_EQ(windowPixel(windowPicture(), 20, 20), paletteColour(background[20 * 320 + 20]));
    // Another colour for the first square's index; then the second square's pixels become index 7.
    const int first = background[20 * 320 + 20];
    palette[first * 3] = 11, palette[first * 3 + 1] = 22, palette[first * 3 + 2] = 33;
    uploadPaletteTexture(palette);
    runGameFrame();
    std::vector<uint8_t> pixels = windowPicture();
    EXPECT_EQ(windowPixel(pixels, 20, 20), (std::array<uint8_t, 3>{11, 22, 33}));
    EXPECT_EQ(windowPixel(pixels, 60, 20), paletteColour(background[20 * 320 + 60]));
    for (int y = 0; y < 40; ++y)
        std::memset(&background[size_t(y * 320 + 40)], 7, 40);
    uploadBackgroundRect(background.data(), 40, 0, 80, 40);
    runGameFrame();
    pixels = windowPicture();
    EXPECT_EQ(windowPixel(pixels, 60, 20), paletteColour(7));
    EXPECT_EQ(windowPixel(pixels, 20, 20), (std::array<uint8_t, 3>{11, 22, 33}));
    EXPECT_EQ(windowPixel(pixels, 100, 20), paletteColour(background[20 * 320 + 100]));
    // Two more parts before the next frame, far apart and not on a 4-pixel grid: both show, what
    // lies between them and the first part stay as they were.
    for (int y = 150; y < 153; ++y)
        std::memset(&background[size_t(y * 320 + 201)], 9, 3);
    background[5 * 320 + 317] = 9;
    uploadBackgroundRect(background.data(), 201, 150, 204, 153);
    uploadBackgroundRect(background.data(), 317, 5, 318, 6);
    runGameFrame();
    pixels = windowPicture();
    for (const auto& [x, y] : {std::pair{201, 150}, {203, 152}, {317, 5}})
        EXPECT_EQ(windowPixel(pixels, x, y), paletteColour(9)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{200, 150}, {204, 152}, {260, 100}, {316, 5}, {60, 20}})
        EXPECT_EQ(windowPixel(pixels, x, y), paletteColour(background[size_t(y * 320 + x)])) << x << "," << y;
    EXPECT_EQ(windowPixel(pixels, 20, 20), (std::array<uint8_t, 3>{11, 22, 33}));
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

public:
    int stripe(int x, int y) const { return background[size_t(y * 320 + x)]; }
    std::array<uint8_t, 3> pixelAt(const std::vector<uint8_t>& pixels, int x, int y) const { return windowPixel(pixels, x, y); }
    std::array<uint8_t, 3> colourOf(int index) const { return paletteColour(index); }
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

// The glass over the stripes; the picture lies `left` pixels into the window.
void expectGlassOverStripes(GlassFrame& frame, const std::vector<uint8_t>& pixels, int left) {
    for (int x = 10; x < 320; x += 20) {
        const int index = frame.stripe(x, 100);
        const std::array<uint8_t, 3> got = frame.pixelAt(pixels, left + x, 100);
        if (x < 40 || x >= 280) {
            EXPECT_EQ(got, frame.colourOf(index)) << "beside the glass at " << x;
            continue;
        }
        const std::array<double, 3> want = frame.glassOver(index);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 2.0) << "channel " << c << " at " << x;
    }
    EXPECT_EQ(frame.pixelAt(pixels, left + 100, 20), frame.colourOf(frame.stripe(100, 20))); // above the glass
}

void drawGlassRectangle() {
    setDepthSlice(5);
    const float glass[] = {40, 40, 100, 280, 40, 100, 280, 160, 100, 40, 160, 100};
    drawPolygonPrimitive(glass, 4, 0x30, 2, nullptr);
    flushPrimitiveBatches();
    setDepthSlice(-1);
}

TEST_F(GlassFrame, GlassDrawnWithDepthSlicesShowsThePictureThroughItsBank) {
    prepareScene();
    runGameFrame(drawGlassRectangle);
    EXPECT_TRUE(glassVertices.empty());
    const std::vector<uint8_t> pixels = windowPicture();
    expectGlassOverStripes(*this, pixels, 0);
    expectGolden(pixels, "glassOverStripes");
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// The same glass with the picture 40 pixels into a wider window: it reads the scene where it lies.
class GlassBetweenBars : public GlassFrame {
protected:
    GlassBetweenBars() {
        windowWidth = 400;
        integerScale = 1;
    }
};

TEST_F(GlassBetweenBars, TheGlassReadsThePictureWhereItLiesInTheWindow) {
    ASSERT_EQ(viewport, (DisplayRect{40, 0, 320, 200}));
    prepareScene();
    runGameFrame(drawGlassRectangle);
    expectGlassOverStripes(*this, windowPicture(), 40);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// The checkered picture with a body over it in a window wider than the picture (a bar of 40 pixels
// each side), with one post effect at a time: every effect's picture is kept as a golden, and beside
// it what can be worked out from the palette alone.
class EffectFrame : public CheckeredFrame {
protected:
    EffectFrame() {
        windowWidth = 400;
        windowHeight = 200;
        integerScale = 1;
    }
    void SetUp() override {
        savedClock = frameClockNs;
        frameClockNs = [] { return uint64_t(5250000000ull); }; // grain and smoke at a fixed moment
        CheckeredFrame::SetUp();
        options.bloom = options.filmGrain = options.scanlines = options.ssao = false;
        options.antialiasing = 0;
        options.scanlineLevel = 1;
        projectionParameters = {160, 100, 1000, 300, 300};
    }
    void TearDown() override {
        CheckeredFrame::TearDown();
        frameClockNs = savedClock;
        projectionParameters = {};
    }
    // Two frames of the scene (the second one's occlusion and bounds settled); the window's picture.
    std::vector<uint8_t> sceneFrame(const std::function<void()>& extra = {}) {
        prepareScene();
        auto scene = [&extra] {
            const float body[] = {100, 60, 3000, 180, 60, 3000, 180, 120, 3000, 100, 120, 3000};
            drawPolygonPrimitive(body, 4, 0xE5, 0, nullptr);
            const float nearer[] = {120, 70, 2800, 160, 70, 2800, 160, 110, 2800, 120, 110, 2800};
            drawPolygonPrimitive(nearer, 4, 0x35, 0, nullptr);
            if (extra)
                extra();
        };
        runGameFrame(scene);
        runGameFrame(scene);
        // The first rows of the window read back after the swap are not always the frame's (the
        // offscreen driver leaves a few pixels of its own there): they are left out, black.
        std::vector<uint8_t> pixels = windowPicture();
        for (size_t i = 0; i < size_t(windowWidth) * 4 * 4; i += 4)
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 0, pixels[i + 3] = 255;
        return pixels;
    }
    // Inside the picture (window x - 40) and outside the body's box grown by `margin`.
    static bool besideBody(int x, int y, int margin) {
        const int px = x - 40;
        return px < 100 - margin || px >= 180 + margin || y < 60 - margin || y >= 120 + margin;
    }
    int channel(const std::vector<uint8_t>& pixels, int x, int y, int c) const {
        return pixels[(size_t(y) * size_t(windowWidth) + size_t(x)) * 4 + size_t(c)];
    }
    uint64_t (*savedClock)() = nullptr;
};

TEST_F(EffectFrame, NoEffectShowsThePaletteColoursBetweenBlackBars) {
    const std::vector<uint8_t> pixels = sceneFrame();
    for (int y = 20; y < 200; y += 40)
        for (int x = 20; x < 320; x += 40)
            if (besideBody(x + 40, y, 0)) {
                ASSERT_EQ(windowPixel(pixels, x + 40, y), paletteColour(background[size_t(y * 320 + x)])) << "at " << x << "," << y;
            }
    EXPECT_EQ(windowPixel(pixels, 40 + 105, 65), paletteColour(0xE5));
    EXPECT_EQ(windowPixel(pixels, 40 + 140, 90), paletteColour(0x35));
    for (int y = 4; y < 200; y += 9) // the first rows hold the UI's line
        for (int x : {0, 39, 360, 399})
            ASSERT_EQ(windowPixel(pixels, x, y), (std::array<uint8_t, 3>{0, 0, 0})) << "bar at " << x << "," << y;
    expectGolden(pixels, "effectNone", "render", windowWidth, windowHeight, 1);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// Each effect against the picture without effects: where it must leave the picture alone, and how it
// may change the rest.
TEST_F(EffectFrame, EachEffectChangesThePictureOnlyAsItShould) {
    const std::vector<uint8_t> plain = sceneFrame();
    struct Case {
        const char* name;
        std::function<void()> set;
        int keptBeyond; // pixels farther than this from the body are as without effects; -1 none kept
        int darkest, brightest; // the change of any channel allowed, below and above the plain picture
    };
    const Case cases[] = {
        {"effectAntialiasing", [] { options.antialiasing = 1; }, 2, -255, 255},
        {"effectOcclusion", [] { options.ssao = true; }, 12, -255, 1},
        {"effectBloom", [] { options.bloom = true; }, -1, -1, 255},
        {"effectGrain", [] { options.filmGrain = true; }, -1, -10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.bloom = options.filmGrain = options.ssao = false;
        options.antialiasing = 0;
        c.set();
        const std::vector<uint8_t> pixels = sceneFrame();
        int64_t sum = 0;
        for (int y = 4; y < 200; ++y)
            for (int x = 40; x < 360; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const int change = channel(pixels, x, y, ch) - channel(plain, x, y, ch);
                    sum += change;
                    if (c.keptBeyond >= 0 && besideBody(x, y, c.keptBeyond)) {
                        ASSERT_EQ(change, 0) << "at " << x << "," << y;
                    }
                    ASSERT_GE(change, c.darkest) << "at " << x << "," << y;
                    ASSERT_LE(change, c.brightest) << "at " << x << "," << y;
                }
        const double mean = double(sum) / (320.0 * 200.0 * 3.0);
        if (std::string(c.name) == "effectBloom") {
            EXPECT_GT(mean, 1.0); // the bright squares glow
        }
        if (std::string(c.name) == "effectGrain") {
            EXPECT_NEAR(mean, 0.0, 1.0); // grain both darkens and brightens
        }
        EXPECT_NE(pixels, plain);
        expectGolden(pixels, c.name, "render", windowWidth, windowHeight, 1);
    }
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// The occlusion and the bloom both on: the occlusion's blur is drawn in the bloom's last pass. The
// picture is the occluded one plus the glow that the bloom alone adds, within the two roundings,
// in every channel that the glow does not saturate.
TEST_F(EffectFrame, OcclusionAndBloomTogetherAddTheirChanges) {
    const std::vector<uint8_t> plain = sceneFrame();
    options.ssao = true;
    const std::vector<uint8_t> occluded = sceneFrame();
    options.ssao = false;
    options.bloom = true;
    const std::vector<uint8_t> glowing = sceneFrame();
    options.ssao = true;
    const std::vector<uint8_t> both = sceneFrame();
    int darkened = 0, brightened = 0, compared = 0;
    for (int y = 4; y < 200; ++y)
        for (int x = 40; x < 360; ++x)
            for (int c = 0; c < 3; ++c) {
                if (channel(glowing, x, y, c) == 255)
                    continue;
                ++compared;
                const int expected = channel(occluded, x, y, c) + channel(glowing, x, y, c) - channel(plain, x, y, c);
                ASSERT_NEAR(channel(both, x, y, c), expected, 1) << "at " << x << "," << y;
                darkened += channel(both, x, y, c) < channel(glowing, x, y, c);
                brightened += channel(both, x, y, c) > channel(occluded, x, y, c);
            }
    EXPECT_GT(compared, 320 * 196 * 3 / 2);
    EXPECT_GT(darkened, 100); // the occlusion shows beside the glow
    EXPECT_GT(brightened, 1000);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

TEST_F(EffectFrame, TheFadeTheSmokeAndTheSidePictureAsComputed) {
    const std::vector<uint8_t> plain = sceneFrame();
    // Half the fade: every pixel half as bright.
    setScreenFadeLevel(0.5f);
    const std::vector<uint8_t> faded = sceneFrame([] { setScreenFadeLevel(0.5f); });
    for (size_t i = size_t(windowWidth) * 4 * 4; i < faded.size(); i += 4) // below the UI's line
        for (size_t c = 0; c < 3; ++c)
            ASSERT_NEAR(faded[i + c], plain[i + c] * 0.5, 1.0) << "pixel " << i / 4;
    expectGolden(faded, "effectFade", "render", windowWidth, windowHeight, 1);
    setScreenFadeLevel(1.0f);
    // Smoke around (60, 150), 30 by 20 half sizes: nothing beyond 1.3 half sizes, greyer inside.
    const std::vector<uint8_t> smoke = sceneFrame([] { setSmokeArea(60, 150, 30, 20); });
    int greyer = 0;
    for (int y = 4; y < 200; ++y)
        for (int x = 40; x < 360; ++x) {
            const double qx = (x - 40 + 0.5 - 60) / 30.0, qy = (y + 0.5 - 150) / 20.0;
            const auto got = windowPixel(smoke, x, y), was = windowPixel(plain, x, y);
            if (qx * qx + qy * qy > 1.8) {
                ASSERT_EQ(got, was) << "at " << x << "," << y;
            }
            const int spreadGot = std::max({got[0], got[1], got[2]}) - std::min({got[0], got[1], got[2]});
            const int spreadWas = std::max({was[0], was[1], was[2]}) - std::min({was[0], was[1], was[2]});
            ASSERT_LE(spreadGot, spreadWas + 1) << "at " << x << "," << y;
            greyer += spreadGot < spreadWas;
        }
    EXPECT_GT(greyer, 500);
    expectGolden(smoke, "effectSmoke", "render", windowWidth, windowHeight, 1);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// In full screen a custom picture wider than 4:3 stands for the camera picture with its middle half
// and fills the bars with the rest: four colours, 320 / 0.5 = 640 wide from x 40 - 160, so each
// colour is 160 window pixels wide, the bars showing the first and the last. In a window, or with a
// picture no wider than 4:3, the bars stay black.
TEST_F(EffectFrame, AWideCustomPictureInFullScreenFillsTheSideBars) {
    static const uint8_t colours[4][3] = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {200, 200, 10}};
    uint8_t texels[16];
    for (int i = 0; i < 4; ++i)
        texels[i * 4] = colours[i][0], texels[i * 4 + 1] = colours[i][1], texels[i * 4 + 2] = colours[i][2], texels[i * 4 + 3] = 255;
    static uint16_t wide;
    static float cropLeft, cropRight;
    struct Restore {
        ~Restore() {
            windowFullscreen = false;
            customBackgroundHook = nullptr;
        }
    } restore;
    wide = gpu::createTexture2D(4, 1, false, gpu::TextureFormat::RGBA8, gpu::SamplerPoint | gpu::SamplerClamp, gpu::copy(texels, 16)).idx;
    // The camera picture it replaces is the one shown: the custom picture everywhere the game drew nothing.
    customBackgroundHook = [](CustomBackgroundInfo* info) {
        *info = {wide, backgroundTexture, cropLeft, cropRight};
        return true;
    };
    struct Case {
        const char* what;
        bool fullscreen;
        float left, right;
        bool bars; // the bars show the picture, else black
    } cases[] = {
        {"full screen, wide picture", true, 0.25f, 0.75f, true},
        {"in a window", false, 0.25f, 0.75f, false},
        {"full screen, a 4:3 picture", true, 0.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        windowFullscreen = c.fullscreen;
        cropLeft = c.left, cropRight = c.right;
        const std::vector<uint8_t> shown = sceneFrame();
        const auto expected = [&](int x) {
            const int k = std::clamp(int(std::floor((x - 40 + 320 * c.left / (c.right - c.left)) * (c.right - c.left) * 4 / 320)), 0, 3);
            return std::array<uint8_t, 3>{colours[k][0], colours[k][1], colours[k][2]};
        };
        for (int y = 4; y < 200; y += 7)
            for (int x = 0; x < 400; x += 3) {
                const bool bar = x < 40 || x >= 360;
                if (bar) {
                    ASSERT_EQ(windowPixel(shown, x, y), c.bars ? expected(x) : (std::array<uint8_t, 3>{0, 0, 0}))
                        << c.what << " at " << x << "," << y;
                } else if (besideBody(x, y, 1)) {
                    ASSERT_EQ(windowPixel(shown, x, y), expected(x)) << c.what << " at " << x << "," << y;
                }
            }
        if (c.bars)
            expectGolden(shown, "effectSidePicture", "render", windowWidth, windowHeight, 1);
    }
    windowFullscreen = false;
    customBackgroundHook = nullptr;
    EXPECT_EQ(windowPixel(sceneFrame(), 10, 100), (std::array<uint8_t, 3>{0, 0, 0})); // no picture: black bars
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// A window wider than 4:3 with the automatic resolution and no integer scaling: the picture is
// stretched over the whole window, each game pixel 2 window pixels wide and 1.2 rows high.
class StretchedFrame : public EffectFrame {
protected:
    StretchedFrame() {
        windowWidth = 640;
        windowHeight = 240;
        integerScale = 0;
        resolution = 0;
    }
    // The window's pixel in the middle of the game pixel (x, y).
    std::array<uint8_t, 3> gamePixel(const std::vector<uint8_t>& pixels, int x, int y) const {
        return windowPixel(pixels, 2 * x + 1, int((y + 0.5) * 1.2));
    }
    // The snapshot's pixel in the middle of the game pixel (x, y), whatever its size.
    static std::array<uint8_t, 3> snapshotPixel(int x, int y) {
        const int w = getSnapshotWidth(), h = getSnapshotHeight();
        const uint8_t* p = getSnapshotPixels() + (size_t(int((y + 0.5) * h / 200.0)) * size_t(w) + size_t((x + 0.5) * w / 320.0)) * 4;
        return {p[0], p[1], p[2]};
    }
};

TEST_F(StretchedFrame, ThePictureFillsTheWindowFadesAndIsKeptForTheSnapshot) {
    ASSERT_EQ(viewport, (DisplayRect{0, 0, 640, 240}));
    requestSnapshot();
    const std::vector<uint8_t> plain = sceneFrame();
    for (int y = 20; y < 200; y += 40)
        for (int x = 20; x < 320; x += 40)
            if (x < 100 || x >= 180 || y < 60 || y >= 120) {
                ASSERT_EQ(gamePixel(plain, x, y), paletteColour(background[size_t(y * 320 + x)])) << "at " << x << "," << y;
            }
    EXPECT_EQ(gamePixel(plain, 105, 65), paletteColour(0xE5));
    EXPECT_EQ(gamePixel(plain, 140, 90), paletteColour(0x35));
    EXPECT_EQ(windowPixel(plain, 639, 239), paletteColour(background[199 * 320 + 319])); // no bar
    EXPECT_EQ(gameRenderSize, (DisplaySize{640, 240})); // drawn at the window's size, nothing to stretch
    expectGolden(plain, "stretchedNone", "render", windowWidth, windowHeight, 1);
    // The snapshot holds the last frame's picture without the fade.
    readSnapshot();
    ASSERT_TRUE(snapshotReadArrives()); // after a frame or a few more
    for (int y = 20; y < 200; y += 40)
        for (int x = 20; x < 320; x += 40)
            if (x < 100 || x >= 180 || y < 60 || y >= 120) {
                ASSERT_EQ(snapshotPixel(x, y), paletteColour(background[size_t(y * 320 + x)])) << "at " << x << "," << y;
            }
    EXPECT_EQ(snapshotPixel(105, 65), paletteColour(0xE5));
    // Half the fade: every pixel half as bright.
    setScreenFadeLevel(0.5f);
    const std::vector<uint8_t> faded = sceneFrame([] { setScreenFadeLevel(0.5f); });
    setScreenFadeLevel(1.0f);
    for (size_t i = size_t(windowWidth) * 4 * 4; i < faded.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            ASSERT_NEAR(faded[i + c], plain[i + c] * 0.5, 1.0) << "pixel " << i / 4;
    expectGolden(faded, "stretchedFade", "render", windowWidth, windowHeight, 1);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// The fullscreen 16:10 aspect in a wider window: bars beside a picture wider than 4:3.
class WideAspectFrame : public EffectFrame {
protected:
    WideAspectFrame() {
        windowWidth = 480;
        windowHeight = 200;
        integerScale = 0;
        resolution = 0;
    }
    void SetUp() override {
        EffectFrame::SetUp();
        if (!window)
            return;
        options.aspect = 1;
        windowFullscreen = true;
        passDisplayOptions();
    }
    void TearDown() override {
        windowFullscreen = false;
        EffectFrame::TearDown();
    }
};

TEST_F(WideAspectFrame, TheWidePictureLiesBetweenBlackBarsOneGamePixelEach) {
    const std::vector<uint8_t> plain = sceneFrame();
    ASSERT_EQ(viewport, (DisplayRect{80, 0, 320, 200}));
    EXPECT_EQ(gameRenderSize, (DisplaySize{320, 200}));
    // One window pixel per game pixel: every pixel beside the bodies is its background's colour.
    for (int y = 4; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (besideBody(x + 40, y, 0)) {
                ASSERT_EQ(windowPixel(plain, x + 80, y), paletteColour(background[size_t(y * 320 + x)])) << "at " << x << "," << y;
            }
    EXPECT_EQ(windowPixel(plain, 80 + 105, 65), paletteColour(0xE5));
    for (int y = 4; y < 200; y += 9)
        for (int x : {0, 79, 400, 479})
            ASSERT_EQ(windowPixel(plain, x, y), (std::array<uint8_t, 3>{0, 0, 0})) << "bar at " << x << "," << y;
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// Frames of play with every effect on, where the scene target and the passes computed from it keep
// what did not change since the last frame: after each frame every pass's target and the window
// equal, texel for texel, the same frames with every view drawn whole.
class KeptEffectFrames : public EffectFrame {
protected:
    struct Step {
        const char* what;
        int bodyX, bodyY; // the body's corner in game pixels; -1: none
        int ground;       // the background's pattern
        bool antialias, bloom, suspended, blit, larger;
    };
    struct Played {
        std::vector<std::vector<std::vector<uint8_t>>> targets; // per frame, per pass target
        std::vector<std::vector<uint8_t>> windows;
        int cut = 0; // views redrawn in part
        std::vector<int> widths; // the render width of each frame
    };
    // The pass targets as they are now, each read after the frame.
    std::vector<std::vector<uint8_t>> passTargets() {
        const ScreenEffects& fx = screenEffects;
        std::vector<std::pair<uint16_t, int>> targets = {{fx.sceneColour, 0}, {fx.antialiasTexture, 0}};
        for (int level = 0; level < 4; ++level)
            targets.push_back({fx.bloomDownTextures[level], level + 1});
        for (int level = 0; level < 3; ++level)
            targets.push_back({fx.bloomUpTextures[level], level + 1});
        std::vector<std::vector<uint8_t>> texels(targets.size());
        uint32_t ready = 0;
        for (size_t i = 0; i < targets.size(); ++i) {
            const int level = targets[i].second;
            const int w = level ? fx.bloomWidths[level - 1] : fx.renderWidth, h = level ? fx.bloomHeights[level - 1] : fx.renderHeight;
            texels[i].assign(size_t(w) * size_t(h) * 4, 0xCD);
            ready = gpu::readTexture(gpu::TextureHandle{targets[i].first}, texels[i].data());
        }
        for (int i = 0; i < 4 && gpu::frame() < ready; ++i) {
        }
        return texels;
    }
    Played play(const std::vector<Step>& steps, bool whole) {
        Played played;
        options.ssao = options.filmGrain = options.scanlines = true;
        prepareScene();
        gpu::setKeptTargetsWhole(whole);
        int pattern = 0;
        for (const Step& step : steps) {
            options.antialiasing = step.antialias ? 1 : 0;
            options.bloom = step.bloom;
            options.integerScale = step.larger ? 0 : 1;
            options.resolution = step.larger ? 400 : 0;
            passDisplayOptions();
            if (step.ground != pattern) { // a band of the background redrawn
                pattern = step.ground;
                for (int y = 40; y < 90; ++y)
                    for (int x = 200; x < 300; ++x)
                        background[size_t(y * 320 + x)] = uint8_t(pattern * 37 + x / 8);
                uploadBackgroundRect(background.data(), 200, 40, 300, 90);
            }
            if (step.suspended)
                suspendScreenEffects(true);
            if (step.blit && screenEffects.sceneColour != 0xFFFF)
                gpu::blit(0, gpu::TextureHandle{screenEffects.sceneColour}, 0, 0, gpu::TextureHandle{screenEffects.blackTexture}, 0, 0, 1, 1);
            gpu::setTrace(true);
            runGameFrame([&step] {
                if (step.bodyX < 0)
                    return;
                const float x = float(step.bodyX), y = float(step.bodyY);
                const float body[] = {x, y, 3000, x + 50, y, 3000, x + 50, y + 40, 2900, x, y + 40, 2900};
                drawPolygonPrimitive(body, 4, 0xE5, 0, nullptr);
                const float nearer[] = {x + 10, y + 10, 2800, x + 30, y + 10, 2800, x + 30, y + 25, 2800, x + 10, y + 25, 2800};
                drawPolygonPrimitive(nearer, 4, 0x35, 0, nullptr);
            });
            gpu::setTrace(false);
            for (const std::string& line : gpu::takeTrace())
                played.cut += line.rfind("  only ", 0) == 0;
            if (step.suspended)
                suspendScreenEffects(false);
            played.windows.push_back(windowPicture());
            played.widths.push_back(screenEffects.renderWidth);
            played.targets.push_back(passTargets());
        }
        gpu::setKeptTargetsWhole(false);
        return played;
    }
};

TEST_F(KeptEffectFrames, EveryPassEqualsTheFramesDrawnWhole) {
    const std::vector<Step> steps = {
        {"the first frame", 100, 60, 1, false, true, false, false, false},
        {"nothing changed", 100, 60, 1, false, true, false, false, false},
        {"the body moved", 104, 61, 1, false, true, false, false, false},
        {"the body moved far", 30, 120, 1, false, true, false, false, false},
        {"antialiasing switched on", 32, 121, 1, true, true, false, false, false},
        {"the body moved", 36, 118, 1, true, true, false, false, false},
        {"the body gone", -1, -1, 1, true, true, false, false, false},
        {"a body appeared", 200, 20, 1, true, true, false, false, false},
        {"the background changed", 201, 20, 2, true, true, false, false, false},
        {"the bloom off", 190, 30, 2, true, false, false, false, false},
        {"the bloom back", 192, 30, 2, true, true, false, false, false},
        {"the effects suspended", 150, 90, 2, true, true, true, false, false},
        {"the effects back", 151, 90, 2, true, true, false, false, false},
        {"a blit into the scene", 152, 90, 2, true, true, false, true, false},
        {"the body moved", 150, 92, 2, true, true, false, false, false},
        {"a larger render size", 150, 92, 2, true, true, false, false, true},
        {"the body moved", 140, 100, 2, true, true, false, false, true},
        {"nothing changed", 140, 100, 2, true, true, false, false, true},
    };
    const Played oracle = play(steps, true);
    TearDown();
    SetUp();
    const Played kept = play(steps, false);
    EXPECT_EQ(oracle.cut, 0);
    EXPECT_GE(kept.cut, 20); // most views of most frames redrew a part
    EXPECT_EQ(kept.widths.front(), 320);
    EXPECT_EQ(kept.widths.back(), 400);
    static const char* const names[] = {"scene", "antialias", "bloom down 0", "bloom down 1", "bloom down 2", "bloom down 3",
                                        "bloom up 0", "bloom up 1", "bloom up 2"};
    ASSERT_EQ(kept.targets.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        for (size_t t = 0; t < std::size(names); ++t)
            EXPECT_TRUE(kept.targets[i][t] == oracle.targets[i][t]) << names[t] << " differs";
        EXPECT_TRUE(kept.windows[i] == oracle.windows[i]) << "the window differs";
    }
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// Scanlines need more window rows than 400 bands have pairs: 300 rows of a 400 x 300 picture.
class ScanlineFrame : public EffectFrame {
protected:
    ScanlineFrame() {
        windowWidth = 400;
        windowHeight = 300;
        integerScale = 0;
    }
};

TEST_F(ScanlineFrame, ScanlinesDarkenEachRowByTheBandsCosine) {
    ASSERT_EQ(gameRenderSize, (DisplaySize{400, 300}));
    const std::vector<uint8_t> plain = sceneFrame();
    options.scanlines = true;
    options.scanlineLevel = 2;
    const std::vector<uint8_t> lined = sceneFrame();
    for (int y = 0; y < 300; ++y) {
        const double v = (y + 0.5) / 300.0 * 400.0;
        const double factor = 1.0 - 0.35 * (0.5 - 0.5 * std::cos((v - std::floor(v)) * 6.2831853));
        for (int x = 3; x < 400; x += 37)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(channel(lined, x, y, c), channel(plain, x, y, c) * factor, 1.5) << "at " << x << "," << y;
    }
    expectGolden(lined, "effectScanlines", "render", windowWidth, windowHeight, 1);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// The 16:9 zoomed aspect in a 700 x 360 window: a 640 x 360 viewport 30 pixels in, the 640 x 480
// picture panned to the followed rows 90..110 (its rows 60..419 show, 60 above and below the
// window), a backdrop of two texels beside it. Each picture is drawn straight into the window and,
// for comparison, composited from the scene target.
class ZoomedFrame : public EffectFrame {
protected:
    ZoomedFrame() {
        windowWidth = 700;
        windowHeight = 360;
        integerScale = 0;
        resolution = 0;
    }
    void SetUp() override {
        EffectFrame::SetUp();
        if (!window)
            return;
        options.aspect = 3;
        passDisplayOptions();
        savedRunning = zoomedSceneRunning;
        zoomedSceneRunning = [] { return true; };
        const uint8_t texels[8] = {0x20, 0x90, 0x40, 0xFF, 0xC0, 0x30, 0x70, 0xFF};
        backdrop = gpu::createTexture2D(2, 1, false, gpu::TextureFormat::RGBA8, gpu::SamplerPoint | gpu::SamplerClamp,
                                        gpu::copy(texels, 8))
                       .idx;
        backdropTextureHook = [](float* aspect) {
            *aspect = 2.0f;
            return backdrop;
        };
    }
    void TearDown() override {
        if (savedRunning)
            zoomedSceneRunning = savedRunning;
        backdropTextureHook = nullptr;
        EffectFrame::TearDown();
    }
    // The scene's frames drawn one way or the other; whether the last went straight to the window.
    std::vector<uint8_t> zoomedFrame(bool composited, const std::function<void()>& extra = {}, bool* direct = nullptr) {
        screenEffects.keepSceneTarget = composited;
        std::vector<uint8_t> pixels = sceneFrame([&extra] {
            setZoomedViewExtents(90, 110, 90, 110, 1);
            if (extra)
                extra();
        });
        if (direct)
            *direct = screenEffects.zoomedDirect;
        screenEffects.keepSceneTarget = false;
        return pixels;
    }
    // The snapshot's RGBA rows, top row first, once its read has arrived.
    static std::vector<uint8_t> snapshotRows() {
        readSnapshot();
        const bool read = snapshotReadArrives();
        EXPECT_TRUE(read);
        if (!read)
            return {};
        return std::vector<uint8_t>(getSnapshotPixels(), getSnapshotPixels() + size_t(getSnapshotWidth()) * getSnapshotHeight() * 4);
    }
    static inline uint16_t backdrop = 0xFFFF;
    bool (*savedRunning)() = nullptr;
};

TEST_F(ZoomedFrame, ThePannedPictureDrawnStraightIntoTheWindowIsTheCompositedOne) {
    requestSnapshot();
    bool direct = false;
    const std::vector<uint8_t> straight = zoomedFrame(false, {}, &direct);
    ASSERT_EQ(viewport, (DisplayRect{30, 0, 640, 360}));
    ASSERT_EQ(gameRenderSize, (DisplaySize{640, 480}));
    ASSERT_EQ(screenEffects.displayRect, (DisplayRect{30, -60, 640, 480}));
    EXPECT_TRUE(direct);
    const std::vector<uint8_t> straightSnapshot = snapshotRows();
    requestSnapshot();
    const std::vector<uint8_t> composited = zoomedFrame(true, {}, &direct);
    EXPECT_FALSE(direct);
    ASSERT_EQ(screenEffects.displayRect, (DisplayRect{30, -60, 640, 480}));
    ASSERT_EQ(straight.size(), composited.size());
    for (size_t i = 0; i < straight.size(); ++i)
        ASSERT_EQ(straight[i], composited[i]) << "pixel " << (i / 4) % 700 << "," << (i / 4) / 700;
    // Worked out alone: game pixel (x, y) covers window columns 30 + 2x, 30 + 2x + 1 and picture
    // rows 2.4y .. 2.4(y + 1), picture row r on window row r - 60; the backdrop's texels beside.
    for (int y = 20; y < 200; y += 40)
        for (int x = 20; x < 320; x += 40) {
            const int row = int((y + 0.5) * 2.4) - 60;
            if (row >= 4 && row < 360 && (x < 100 || x >= 180 || y < 60 || y >= 120)) {
                ASSERT_EQ(windowPixel(straight, 30 + 2 * x, row), paletteColour(background[size_t(y * 320 + x)])) << x << "," << y;
            }
        }
    EXPECT_EQ(windowPixel(straight, 30 + 2 * 105, int(65.5 * 2.4) - 60), paletteColour(0xE5));
    for (int y = 4; y < 360; y += 17) {
        ASSERT_EQ(windowPixel(straight, 0, y), (std::array<uint8_t, 3>{0x20, 0x90, 0x40})) << "left bar row " << y;
        ASSERT_EQ(windowPixel(straight, 699, y), (std::array<uint8_t, 3>{0xC0, 0x30, 0x70})) << "right bar row " << y;
    }
    // The snapshot holds the whole picture, the rows above and below the window included, as the
    // composited frame's does.
    const std::vector<uint8_t> compositedSnapshot = snapshotRows();
    ASSERT_EQ(getSnapshotWidth(), 640);
    ASSERT_EQ(getSnapshotHeight(), 480);
    ASSERT_EQ(straightSnapshot.size(), compositedSnapshot.size());
    for (size_t i = 0; i < straightSnapshot.size(); ++i)
        ASSERT_EQ(straightSnapshot[i], compositedSnapshot[i]) << "snapshot pixel " << (i / 4) % 640 << "," << (i / 4) / 640;
    for (int y = 0; y < 200; y += 3)
        for (int x = 20; x < 320; x += 40) {
            if (x >= 100 && x < 180 && y >= 60 && y < 120)
                continue;
            const uint8_t* p = &straightSnapshot[(size_t(int((y + 0.5) * 2.4)) * 640 + size_t(2 * x)) * 4];
            ASSERT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}), paletteColour(background[size_t(y * 320 + x)])) << x << "," << y;
        }
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// Only a frame that needs nothing of the scene target goes straight into the window: effects that
// are suspended count as off; a chosen resolution and the menus' whole picture keep the target.
TEST_F(ZoomedFrame, WhichFramesGoStraightIntoTheWindow) {
    struct Case {
        const char* name;
        std::function<void(bool on)> set;
        bool direct;
    };
    const Case cases[] = {
        {"no effect", [](bool) {}, true},
        {"bloom", [](bool on) { options.bloom = on; }, false},
        {"bloom while a document is shown",
         [](bool on) {
             options.bloom = on;
             suspendScreenEffects(on);
         },
         true},
        {"a chosen resolution",
         [](bool on) {
             options.resolution = on ? 1280 : 0;
             passDisplayOptions();
         },
         false},
        {"a menu-like screen open", [](bool on) { changeMenuScreenDepth(on); }, false},
    };
    for (const Case& c : cases) {
        c.set(true);
        bool direct = !c.direct;
        zoomedFrame(false, {}, &direct);
        c.set(false);
        EXPECT_EQ(direct, c.direct) << c.name;
    }
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

TEST_F(ZoomedFrame, TheFadeAndTheSmokeOverThePannedPictureAsComposited) {
    const auto smoke = [] { setSmokeArea(160, 70, 60, 40); };
    bool direct = false;
    const std::vector<uint8_t> smokeStraight = zoomedFrame(false, smoke, &direct);
    EXPECT_TRUE(direct);
    const std::vector<uint8_t> smokeComposited = zoomedFrame(true, smoke);
    ASSERT_EQ(smokeStraight, smokeComposited);
    const auto fade = [] { setScreenFadeLevel(0.5f); };
    setScreenFadeLevel(0.5f);
    const std::vector<uint8_t> fadedStraight = zoomedFrame(false, fade, &direct);
    EXPECT_TRUE(direct);
    const std::vector<uint8_t> fadedComposited = zoomedFrame(true, fade);
    setScreenFadeLevel(1.0f);
    const std::vector<uint8_t> plain = zoomedFrame(false);
    EXPECT_NE(smokeStraight, plain); // the smoke shows
    // The fade scales what the window holds where the composite scales the picture: within a step.
    for (size_t i = size_t(windowWidth) * 4 * 4; i < plain.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) {
            ASSERT_NEAR(fadedStraight[i + c], fadedComposited[i + c], 1) << "pixel " << i / 4;
            ASSERT_NEAR(fadedStraight[i + c], plain[i + c] * 0.5, 1.0) << "pixel " << i / 4;
        }
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

// The picture drawn straight into the window and drawn again into the scene target for the
// snapshot: the second drawing keeps what did not change, and after each frame the scene target
// equals, texel for texel, the same frames drawn whole.
TEST_F(ZoomedFrame, TheSceneDrawnAgainKeepsWhatDidNotChange) {
    const int moves[][2] = {{100, 60}, {100, 60}, {104, 62}, {60, 30}, {-1, -1}, {120, 80}, {121, 80}};
    const auto play = [&](bool whole) {
        std::vector<std::vector<uint8_t>> scenes;
        int cut = 0;
        prepareScene();
        gpu::setKeptTargetsWhole(whole);
        for (const auto& move : moves) {
            requestSnapshot();
            gpu::setTrace(true);
            runGameFrame([&move] {
                setZoomedViewExtents(90, 110, 90, 110, 1);
                if (move[0] < 0)
                    return;
                const float x = float(move[0]), y = float(move[1]);
                const float body[] = {x, y, 3000, x + 40, y, 3000, x + 40, y + 30, 3000, x, y + 30, 3000};
                drawPolygonPrimitive(body, 4, 0xE5, 0, nullptr);
            });
            gpu::setTrace(false);
            bool again = false;
            for (const std::string& line : gpu::takeTrace()) {
                if (line.rfind("view ", 0) == 0)
                    again = line.rfind("view 2 ", 0) == 0;
                else
                    cut += again && line.rfind("  only ", 0) == 0;
            }
            EXPECT_TRUE(screenEffects.zoomedDirect);
            const ScreenEffects& fx = screenEffects;
            std::vector<uint8_t> texels(size_t(fx.renderWidth) * size_t(fx.renderHeight) * 4, 0xCD);
            const uint32_t ready = gpu::readTexture(gpu::TextureHandle{fx.sceneColour}, texels.data());
            for (int i = 0; i < 4 && gpu::frame() < ready; ++i) {
            }
            scenes.push_back(std::move(texels));
            readSnapshot(); // the request is taken, as the menus take it
        }
        gpu::setKeptTargetsWhole(false);
        return std::make_pair(scenes, cut);
    };
    const auto oracle = play(true);
    TearDown();
    SetUp();
    const auto kept = play(false);
    EXPECT_EQ(oracle.second, 0);
    EXPECT_GE(kept.second, 5);
    ASSERT_EQ(kept.first.size(), std::size(moves));
    for (size_t i = 0; i < std::size(moves); ++i)
        EXPECT_TRUE(kept.first[i] == oracle.first[i]) << "frame " << i;
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

} // namespace
