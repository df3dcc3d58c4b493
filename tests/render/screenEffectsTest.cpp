// The post effects on offscreen OpenGL: flat-colour scenes through the whole chain, read back from
// the window; the zoomed view's pan against an independent python3 writer.
#include "data/data.h"
#include "frontend/frontend.h"
#include "gpu/gpu.h"
#include "platform/frameHandOver.h"
#include "platform/platform.h"
#include "render/renderBackend.h"
#include "render/render.h"
#include "render/screenEffects.h"
#include "support/dataFolder.h"
#include "support/gpuWindow.h"
#include "support/missingTools.h"
#include "support/mainSide.h"
#include "support/scratchFolder.h"
#include "world/world.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// One window with the post effects made for a small render size; each frame clears the scene to a
// colour and runs the chain. Options and display settings are restored afterwards.
class EffectsChain : public ::testing::Test {
protected:
    void TearDown() override {
        gpuWindow.close();
        resetRenderBackendForTests();
        options = savedOptions;
    }
    bool open(int windowWidth, int windowHeight, int renderWidth, int renderHeight) {
        resetRenderBackendForTests();
        width = windowWidth;
        height = windowHeight;
        if (!gpuWindow.open(uint16_t(windowWidth), uint16_t(windowHeight)))
            return false;
        createEffectPrograms(renderWidth, renderHeight);
        screenEffects.viewport = {0, 0, windowWidth, windowHeight};
        screenEffects.backBufferWidth = windowWidth;
        screenEffects.backBufferHeight = windowHeight;
        setAllEffects(false);
        return true;
    }
    static void setAllEffects(bool on) {
        options.bloom = options.filmGrain = options.scanlines = options.ssao = on;
        options.antialiasing = on ? 1 : 0;
        options.scanlineLevel = 4;
    }
    // The window's picture after one frame of a scene of one colour, top row first; a corner colour
    // other than 0 fills the scene's top left quarter with it.
    std::vector<uint8_t> frameOf(uint32_t sceneRgba, uint32_t cornerRgba = 0) {
        bindSceneTarget();
        gpu::setViewRect(0, 0, 0, uint16_t(screenEffects.renderWidth), uint16_t(screenEffects.renderHeight));
        gpu::setViewClear(0, gpu::ClearColor | gpu::ClearDepth | gpu::ClearStencil, sceneRgba, 1.0f, 0);
        gpu::touch(0);
        if (cornerRgba) {
            gpu::setViewFrameBuffer(1, gpu::FrameBufferHandle{screenEffects.sceneFrameBuffer});
            gpu::setViewRect(1, 0, 0, uint16_t(screenEffects.renderWidth / 2), uint16_t(screenEffects.renderHeight / 2));
            gpu::setViewClear(1, gpu::ClearColor, cornerRgba);
            gpu::touch(1);
        }
        applyScreenEffects(false, false);
        gpu::frame();
        std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        std::vector<uint8_t> upright(rows.size());
        const size_t stride = size_t(width) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(&upright[size_t(y) * stride], &rows[size_t(height - 1 - y) * stride], stride);
        return upright;
    }
    GpuWindow gpuWindow;
    Options savedOptions = options;
    int width = 0, height = 0;
};

#define OPEN_OR_SKIP(...)                                                                                                        \
    if (!open(__VA_ARGS__))                                                                                                      \
    SKIP_WITHOUT_TOOL() << gpuWindow.error

TEST_F(EffectsChain, TheFadeScalesTheSceneAndSuspendingGivesTheAllOffPicture) {
    OPEN_OR_SKIP(32, 20, 16, 10);
    setScreenFadeLevel(0.5f);
    const std::vector<uint8_t> faded = frameOf(0xC86432FF); // RGB(200, 100, 50)
    for (size_t i = 0; i < faded.size(); i += 4) {
        ASSERT_NEAR(faded[i], 100, 1) << "pixel " << i / 4;
        ASSERT_NEAR(faded[i + 1], 50, 1);
        ASSERT_NEAR(faded[i + 2], 25, 1);
    }
    setScreenFadeLevel(1.0f);
    const std::vector<uint8_t> allOff = frameOf(0x9080F0FF);
    setAllEffects(true);
    const std::vector<uint8_t> allOn = frameOf(0x9080F0FF);
    EXPECT_NE(allOn, allOff); // grain, scanlines and bloom change the picture
    suspendScreenEffects(true);
    suspendScreenEffects(true);
    suspendScreenEffects(false);
    EXPECT_EQ(frameOf(0x9080F0FF), allOff);
    suspendScreenEffects(false);
    suspendScreenEffects(false); // never below 0
    EXPECT_EQ(screenEffects.suspendCount, 0);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

TEST_F(EffectsChain, AntialiasingWithoutDrawnBodiesKeepsThePictureAsItIs) {
    // Render size and window alike, so that each window pixel is one scene pixel.
    OPEN_OR_SKIP(40, 24, 40, 24);
    const std::vector<uint8_t> plain = frameOf(0x2050A0FF, 0xE0C010FF);
    // The corner stands where it was drawn: top left, a quarter of the picture.
    EXPECT_EQ(plain[0], 0xE0);
    EXPECT_EQ(plain[((23 * 40) + 39) * 4], 0x20);
    EXPECT_EQ(plain[((11 * 40) + 19) * 4], 0xE0);
    EXPECT_EQ(plain[((12 * 40) + 20) * 4], 0x20);
    options.antialiasing = 1; // no primitives: the whole picture is only copied
    EXPECT_EQ(frameOf(0x2050A0FF, 0xE0C010FF), plain);
    EXPECT_EQ(gpu::getStats().glErrors, 0u);
}

TEST_F(EffectsChain, ScanlineLevelFourGivesFourHundredDarkBands) {
    // 1200 window rows: three a band, so the bands are seen without aliasing.
    OPEN_OR_SKIP(4, 1200, 4, 4);
    options.scanlines = true;
    options.scanlineLevel = 9; // behaves as 4
    const std::vector<uint8_t> picture = frameOf(0xC0C0C0FF);
    ScratchFolder scratch;
    scratch.write("picture.rgba", picture);
    // An independent scan: the mean of each row, and the runs of rows darker than the picture's mean.
    const std::string script = "import sys\n"
                               "data = open(sys.argv[1], 'rb').read()\n"
                               "w, h = 4, 1200\n"
                               "rows = [sum(data[(y * w + x) * 4] for x in range(w)) / w for y in range(h)]\n"
                               "mean = sum(rows) / h\n"
                               "bands, dark = 0, False\n"
                               "for r in rows:\n"
                               "    if r < mean and not dark: bands += 1\n"
                               "    dark = r < mean\n"
                               "print(bands, min(rows), max(rows))\n";
    scratch.write("scan.py", script);
    std::istringstream result(
        commandOutput("python3 " + shellQuoted(scratch.file("scan.py")) + " " + shellQuoted(scratch.file("picture.rgba"))));
    int bands = 0;
    double darkest = 0, brightest = 0;
    result >> bands >> darkest >> brightest;
    EXPECT_EQ(bands, 400);
    // Strength 0.65: the darkest row is 0.35 of the colour at the band's middle.
    EXPECT_NEAR(darkest, 192 * 0.35, 2);
    EXPECT_GT(brightest, 150);
}

TEST_F(EffectsChain, TargetsFollowTheRenderSizeDownToOnePixel) {
    OPEN_OR_SKIP(8, 8, 1, 1);
    EXPECT_EQ(screenEffects.halfWidth, 1);
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(screenEffects.bloomWidths[level] * screenEffects.bloomHeights[level], 1) << level;
    const uint16_t colour = screenEffects.sceneColour;
    resizeScreenEffects(0, -5); // below 1 is 1: the same size, nothing re-made
    EXPECT_EQ(screenEffects.sceneColour, colour);
    resizeScreenEffects(640, 401);
    EXPECT_EQ(screenEffects.halfHeight, 200);
    const int widths[4] = {320, 160, 80, 40}, heights[4] = {200, 100, 50, 25};
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(screenEffects.bloomWidths[level], widths[level]);
        EXPECT_EQ(screenEffects.bloomHeights[level], heights[level]);
    }
    uint16_t frameBuffer = 0, sceneColour = 0, copy = 0;
    ASSERT_TRUE(getGlassTargets(&frameBuffer, &sceneColour, &copy));
    EXPECT_EQ(sceneColour, screenEffects.sceneColour);
    EXPECT_NE(copy, 0xFFFF);
}

TEST(ZoomedView, TheExampleOfASixteenByNineWindow) {
    ZoomFollow state;
    state.extents[0] = 80;
    state.extents[1] = 120;
    state.extents[4] = 3001;
    const DisplayRect display = followZoomedView(state, {0, 0, 1920, 1080}, true, 0.0f, 0.0f);
    EXPECT_EQ(display, (DisplayRect{0, -180, 1920, 1440}));
    EXPECT_EQ(computeVisibleRect(display, 1920, 1440, 1920, 1080), (DisplayRect{0, 180, 1920, 1080}));
    // Inside the dead zone (a sixth of 1080 around the centre) the pan stays.
    state.extents[0] = 80 + 20;
    state.extents[1] = 120 + 20; // 200 window pixels lower
    EXPECT_EQ(followZoomedView(state, {0, 0, 1920, 1080}, true, 0.1f, 0.0f).y, -180);
    // Following stops: the whole 4:3 picture, centred.
    EXPECT_EQ(followZoomedView(state, {0, 0, 1920, 1080}, false, 0.1f, 0.0f), (DisplayRect{240, 0, 1440, 1080}));
    EXPECT_FALSE(state.followStarted);
}

TEST(ZoomedView, ThePanFollowsAsThePythonWriterDoes) {
    struct Step {
        DisplayRect vp;
        bool active;
        float dt, look;
        int extents[5];
    };
    const Step steps[] = {
        {{0, 0, 1920, 1080}, true, 0.0f, 0.0f, {80, 120, -1, -1, 1001}},    // new view: centred on the actor
        {{0, 0, 1920, 1080}, true, 0.016f, 0.0f, {150, 190, -1, -1, 1001}}, // out of the dead zone: eases down
        {{0, 0, 1920, 1080}, true, 0.05f, 0.0f, {150, 190, -1, -1, 1001}},
        {{0, 0, 1920, 1080}, true, 0.1f, 0.0f, {10, 30, 5, 190, 1001}}, // all actors fit: the top ones first
        {{0, 0, 1920, 1080}, true, 0.1f, 1.0f, {10, 30, 5, 190, 1001}}, // looking down
        {{0, 0, 1920, 1080}, true, 0.1f, 1.0f, {10, 30, 5, 190, 1001}},
        {{0, 0, 1920, 1080}, true, 0.1f, -0.7f, {-1, -1, -1, -1, 1001}},    // nobody: the pan keeps, look up
        {{0, 0, 1920, 1080}, true, 0.1f, 0.0f, {-1, -1, 40, 60, 1001}},     // only all-actor rows
        {{0, 0, 1920, 1080}, true, 0.02f, 0.0f, {0, 199, -1, -1, 2002}},    // a new view key
        {{10, 20, 1600, 900}, true, 0.03f, 0.0f, {180, 199, 0, 199, 2002}}, // all actors do not fit
        {{0, 0, 1920, 1200}, true, 0.03f, 0.0f, {100, 120, -1, -1, 2002}},  // 16:10: excess 240
        {{0, 0, 1920, 1439}, true, 0.03f, 0.0f, {100, 120, -1, -1, 2002}},  // excess 1: no pan
        {{0, 0, 1920, 1080}, false, 0.03f, 0.0f, {100, 120, -1, -1, 2002}}, // not following
        {{0, 0, 1920, 1080}, true, 0.2f, 0.0f, {199, 199, -1, -1, 2002}},   // started again: centres
    };
    std::string input;
    ZoomFollow state;
    std::vector<DisplayRect> ours;
    for (const Step& s : steps) {
        std::memcpy(state.extents, s.extents, sizeof s.extents);
        ours.push_back(followZoomedView(state, s.vp, s.active, std::min(s.dt, 0.1f), s.look));
        char line[160];
        std::snprintf(line, sizeof line, "%d %d %d %d %d %.9g %.9g %d %d %d %d %d\n", s.vp.x, s.vp.y, s.vp.width, s.vp.height,
                      s.active ? 1 : 0, double(std::min(s.dt, 0.1f)), double(s.look), s.extents[0], s.extents[1], s.extents[2],
                      s.extents[3], s.extents[4]);
        input += line;
    }
    ScratchFolder scratch;
    scratch.write("steps.txt", input);
    std::istringstream expected(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/zoomFollow.py") + " < " +
                                              shellQuoted(scratch.file("steps.txt"))));
    for (size_t i = 0; i < ours.size(); ++i) {
        DisplayRect want;
        ASSERT_TRUE(expected >> want.x >> want.y >> want.width >> want.height) << "step " << i;
        EXPECT_EQ(ours[i].x, want.x) << "step " << i;
        EXPECT_NEAR(ours[i].y, want.y, 1) << "step " << i; // float against double easing
        EXPECT_EQ(ours[i].width, want.width) << "step " << i;
        EXPECT_EQ(ours[i].height, want.height) << "step " << i;
    }
}

// The pan of each frame of a screen, as a 1920 x 1080 window would show it.
std::vector<DisplayRect> pansShown;
void notePan() { pansShown.push_back(computeZoomedDisplayRect({0, 0, 1920, 1080})); }

// The fifth game's inventory covers the game: in a zoomed aspect the picture stops following the
// characters while it shows (the whole 4:3 picture, centred) and follows them again once it is closed.
TEST(ZoomedView, TheFifthGamesInventoryStopsThePanWhileItShows) {
    resetScreenEffectsForTests();
    DataFolder data;
    PakWriter resources; // entry 5: the inventory's picture and palette; no buttons
    for (int i = 0; i < 43; ++i)
        resources.addStored(std::vector<uint8_t>(i == 5 ? size_t(screenBytes + 768) : 16, 1));
    data.writePak("OBR_RESS", resources);
    const GameId savedGame = gameId;
    const int savedAspect = displayOptions.aspect;
    bool (*const savedRunning)() = zoomedSceneRunning;
    MenuMouse (*const savedMouse)() = readMenuMouse;
    uint64_t (*const savedClock)() = frameClockNs;
    const std::vector<WorldObject> savedObjects = worldObjects;
    gameId = ORVANE;
    displayOptions.aspect = 3;
    zoomedSceneRunning = [] { return true; };
    readMenuMouse = [] { return MenuMouse{}; };
    allocateAuxScreenBuffer();
    worldObjects.assign(1, WorldObject{});
    worldObjects[0].foundBody = -1;
    currentInventory = 0;
    inventoryCounts[0] = 1;
    inventories[0][0] = 0;
    setZoomedViewExtents(80, 120, -1, -1, 3001); // the followed character: 180 window pixels down

    pansShown.clear();
    restartFrameHandOver();
    drawFrameHook = frameClosingWith<notePan>;
    std::vector<std::function<void()>> inputs(12, [] { key = 0; });
    inputs[4] = inputs[5] = [] { key = 27; }; // Esc closes the screen
    PlayerSide player(tickPeriodNs, inputs);
    beginGameFrame();
    runInventory();
    drawFrameHook = nullptr;
    player.finish();
    key = 0;

    ASSERT_GE(pansShown.size(), 5u);
    for (size_t i = 0; i < pansShown.size(); ++i)
        EXPECT_EQ(pansShown[i], (DisplayRect{240, 0, 1440, 1080})) << "frame " << i;
    EXPECT_EQ(zoomFollow.menuScreenDepth, 0);
    EXPECT_EQ(computeZoomedDisplayRect({0, 0, 1920, 1080}), (DisplayRect{0, -180, 1920, 1440})) << "following again";

    inventoryCounts[0] = 0;
    worldObjects = savedObjects;
    frameClockNs = savedClock;
    readMenuMouse = savedMouse;
    zoomedSceneRunning = savedRunning;
    displayOptions.aspect = savedAspect;
    gameId = savedGame;
    resetScreenEffectsForTests();
}

// The passes draw the parts of a target away from the bodies and the box around them apart: the
// parts cover every pixel of the target once.
TEST(ScreenEffectsState, ThePartsAroundABoxCoverTheTargetOnce) {
    const DisplayRect limit{2, 3, 20, 10};
    const DisplayRect boxes[] = {{8, 6, 5, 4}, {0, 0, 6, 6}, {15, 8, 30, 30}, {2, 3, 20, 10}, {40, 40, 5, 5}, {5, 5, 0, 3}};
    for (const DisplayRect& box : boxes) {
        SCOPED_TRACE(::testing::Message() << box.x << "," << box.y << " " << box.width << "x" << box.height);
        DisplayRect parts[4];
        const int count = splitAroundBox(limit, box, parts);
        ASSERT_LE(count, 4);
        const DisplayRect inside = intersectRects(box, limit);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const auto holds = [x, y](const DisplayRect& r) {
                    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                };
                int covered = holds(inside) ? 1 : 0;
                for (int k = 0; k < count; ++k)
                    covered += holds(parts[k]) ? 1 : 0;
                ASSERT_EQ(covered, holds(limit) ? 1 : 0) << "at " << x << "," << y;
            }
    }
}

TEST(ScreenEffectsState, MenuDepthSmokeAndStrengths) {
    resetScreenEffectsForTests();
    changeMenuScreenDepth(true);
    changeMenuScreenDepth(true);
    changeMenuScreenDepth(false);
    EXPECT_EQ(zoomFollow.menuScreenDepth, 1);
    changeMenuScreenDepth(false);
    changeMenuScreenDepth(false);
    EXPECT_EQ(zoomFollow.menuScreenDepth, 0);
    setSmokeArea(160, 100, 32, 20);
    EXPECT_FLOAT_EQ(screenEffects.smokeArea[0], 0.5f);
    EXPECT_FLOAT_EQ(screenEffects.smokeArea[3], 0.1f);
    EXPECT_FLOAT_EQ(scanlineStrength(0), 0.2f);
    EXPECT_FLOAT_EQ(scanlineStrength(3), 0.5f);
    EXPECT_FLOAT_EQ(scanlineStrength(9), 0.65f);
    EXPECT_FALSE(hasScreenEffects());
    EXPECT_FLOAT_EQ(getScreenFadeLevel(), 1.0f);
}

} // namespace
