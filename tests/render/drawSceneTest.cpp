// Drawing whole frames: a small world written by the test kit's writers (one room, one camera with a
// gradient picture, bodies with masks in front of them), the commands it gives on the null back
// end (depth slices, stencil values, each body's masks right after it), the rate-limited log lines,
// the draw list at its limit, and the frame on offscreen OpenGL compared with a checked-in picture.
#include "render/cameraAnimations.h"
#include "render/render.h"
#include "render/renderBackend.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/world.h"

#include "gameViewTarget.h"
#include "goldenPicture.h"
#include "support/frameSceneWorld.h"
#include "support/logCapture.h"
#include "support/mainSide.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- The commands of a frame on the null back end ----

struct TracedDraw {
    std::string stencil; // "always", "equal" or "" (none)
    int ref = -1;
    bool scissor = false;
    int slice = -2; // the depth slice uniform's value in force for the draw, -2 none set yet
    bool slicesOn = false;
};

// The draws of view 0 with their details; a uniform keeps its value until it is set again.
std::vector<TracedDraw> tracedDraws(const std::vector<std::string>& trace) {
    std::vector<TracedDraw> draws;
    for (const std::string& line : trace) {
        if (line.rfind("draw view 0 ", 0) == 0) {
            TracedDraw next;
            if (!draws.empty())
                next.slice = draws.back().slice, next.slicesOn = draws.back().slicesOn;
            draws.push_back(next);
            continue;
        }
        if (draws.empty() || line.rfind("  ", 0) != 0)
            continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "stencil") {
            in >> draws.back().stencil >> word >> draws.back().ref;
        } else if (word == "scissor") {
            draws.back().scissor = true;
        } else if (word == "uniform") {
            float values[4] = {};
            in >> word >> values[0] >> values[1] >> values[2] >> values[3];
            if (word == "u_depthSlice")
                draws.back().slice = int(values[0]), draws.back().slicesOn = values[2] != 0;
        }
    }
    return draws;
}

class DrawSceneCommands : public ::testing::Test {
protected:
    void SetUp() override {
        resetRenderBackendForTests();
        gpu::Init settings;
        settings.type = gpu::RendererType::Noop;
        ASSERT_TRUE(gpu::init(settings));
        scene.build();
        captureLog([] { readCameraMasks(0); });
    }
    void TearDown() override {
        gpu::setTrace(false);
        gpu::setTraceDetails(false);
        gpu::shutdown();
        resetRenderBackendForTests();
        scene.tearDown();
    }
    std::vector<TracedDraw> frameDraws() {
        gpu::setTrace(true);
        gpu::setTraceDetails(true);
        gpu::takeTrace();
        scene.drawFrame();
        gpu::frame();
        return tracedDraws(gpu::takeTrace());
    }
    SceneWorld scene;
};

TEST_F(DrawSceneCommands, EachEntryInItsSliceAndStencilWithItsMasksRightAfterItsBody) {
    const std::vector<TracedDraw> draws = frameDraws();
    ASSERT_EQ(visibleActorCount, 3);
    const int n = 3;
    size_t at = 0;
    // Whatever comes before the first body (the picture) has no stencil.
    while (at < draws.size() && draws[at].stencil.empty())
        ++at;
    for (int i = 0; i < n; ++i) {
        const int slot = visibleActors[i];
        SCOPED_TRACE("entry " + std::to_string(i) + ", actor " + std::to_string(slot));
        EXPECT_EQ(drawPositions[slot], i);
        // The body: its primitives write 16 + i where they land, in slice n - 1 - i.
        size_t bodyDraws = 0;
        for (; at < draws.size() && draws[at].stencil == "always" && draws[at].ref == 16 + i; ++at, ++bodyDraws) {
            EXPECT_EQ(draws[at].slice, n - 1 - i);
            EXPECT_TRUE(draws[at].slicesOn);
        }
        EXPECT_GT(bodyDraws, 0u);
        // Then at once the masks whose zones hold it, only where it wrote, cut to its box.
        const int masksExpected = slot == 2 ? 0 : 1;
        int masks = 0;
        for (; at < draws.size() && draws[at].stencil == "equal"; ++at, ++masks) {
            EXPECT_EQ(draws[at].ref, 16 + i);
            EXPECT_EQ(draws[at].slice, n - 1 - i);
            EXPECT_TRUE(draws[at].scissor);
        }
        EXPECT_EQ(masks, masksExpected);
    }
    EXPECT_EQ(at, draws.size()) << "draws after the last entry";
    // Every drawn actor has its rectangle, and the frame leaves no stencil value or slice behind.
    for (const ScenePlacement& p : scenePlacements) {
        EXPECT_GE(actors[p.slot].screenX2, actors[p.slot].screenX1) << p.slot;
        EXPECT_GE(actors[p.slot].screenX1, 0) << p.slot;
    }
    EXPECT_EQ(stencilRef, 0);
    EXPECT_EQ(depthSliceParams[2], 0.0f);
    EXPECT_EQ(redrawMode, 0);
    EXPECT_FALSE(newCameraPicture);
}

TEST_F(DrawSceneCommands, HiddenOffPictureAndHybridActorsGetNoRectangleAndNoMasks) {
    struct Case {
        const char* name;
        void (*change)(Actor&);
    } const cases[] = {
        {"wholly left of the picture", [](Actor& a) { a.worldX = a.roomX = -9000; }},
        {"no body", [](Actor& a) { a.body = 7; }},
        {"hybrid", [](Actor& a) { a.flags |= kActorHybrid; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.tearDown();
        scene.build();
        captureLog([] { readCameraMasks(0); });
        Actor& right = actors[1];
        right.screenX1 = right.screenY1 = right.screenX2 = right.screenY2 = 5;
        c.change(right);
        const std::vector<TracedDraw> draws = frameDraws();
        int masks = 0;
        for (const TracedDraw& d : draws)
            masks += d.stencil == "equal";
        EXPECT_EQ(masks, 1); // only the left actor's
        if (actors[1].body == 7) {
            EXPECT_EQ(right.screenX1, 5); // a skipped entry records nothing
        } else {
            EXPECT_EQ(right.screenX1, -1);
            EXPECT_EQ(right.screenY2, -1);
        }
    }
}

TEST_F(DrawSceneCommands, ABodyPartlyOffThePictureHasItsBoxClamped) {
    actors[0].worldX = actors[0].roomX = -1100; // its left half lies left of the picture
    frameDraws();
    EXPECT_EQ(actors[0].screenX1, 0);
    EXPECT_GT(actors[0].screenX2, 0);
    EXPECT_LE(actors[0].screenX2, 319);
}

// The draw list at its limit: 50 actor entries and the camera's animations together; the last
// entries past 50 are not drawn, with one line per camera.
TEST_F(DrawSceneCommands, TheDrawListKeepsFiftyEntriesWithTheAnimations) {
    cameraSpriteAnimation = std::make_unique<SpriteAnimation>();
    SpriteSequence sequence;
    sequence.frames.push_back({0, 10, {0, 0}});
    cameraSpriteAnimation->sequences.assign(20, sequence);
    struct Case {
        int actorsListed, animations, droppedActors;
    } const cases[] = {{45, 3, 0}, {48, 3, 1}, {50, 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.actorsListed) + " actors, " + std::to_string(c.animations) + " animations");
        for (int slot = 0; slot < kActorSlots; ++slot) {
            actors[slot] = Actor{};
            actors[slot].worldObjectIndex = int16_t(slot), actors[slot].body = 9; // no such body: nothing drawn
            actors[slot].room = 5;                                                // out of every zone
        }
        // Each pass the game loop lists the actors anew before the animations join them.
        const auto listActors = [&c] {
            for (int slot = 0; slot < kActorSlots; ++slot)
                visibleActors[slot] = slot;
            visibleActorCount = c.actorsListed;
        };
        clearCameraAnimations();
        roomCameras[0]->roomViews[0].animZones.assign(size_t(c.animations), {});
        for (int k = 0; k < c.animations; ++k)
            startCameraAnimation(k);
        std::string log = captureLog([&] {
            for (int pass = 0; pass < 2; ++pass) {
                listActors();
                updateCameraAnimations();
                drawScene(0);
            }
        });
        EXPECT_EQ(countOf(log, "[ANIM] The draw list holds 50 entries"), c.droppedActors ? 1 : 0) << log;
        // Animations with no actor in their zones come first; the actors follow until the list is full.
        for (int k = 0; k < c.animations; ++k)
            EXPECT_EQ(visibleActors[k] & cameraAnimationEntry, cameraAnimationEntry) << k;
        for (int slot = 0; slot < c.actorsListed; ++slot)
            EXPECT_EQ(drawPositions[slot], slot < c.actorsListed - c.droppedActors ? slot + c.animations : -1) << slot;
    }
}

// An empty list in a lit room is rebuilt before drawing, and the animations placed this pass join
// the rebuilt actors; in a dark room the list stays as it was.
TEST_F(DrawSceneCommands, AnEmptyListIsRebuiltWithTheAnimationsOnlyInALitRoom) {
    cameraSpriteAnimation = std::make_unique<SpriteAnimation>();
    SpriteSequence sequence;
    sequence.frames.push_back({0, 10, {0, 0}});
    cameraSpriteAnimation->sequences.assign(2, sequence);
    roomCameras[0]->roomViews[0].animZones.assign(2, {});
    startCameraAnimation(0);
    startCameraAnimation(1);
    struct Case {
        int16_t darkness;
        std::vector<int32_t> positions; // of actors 0, 1 and 2
    } const cases[] = {{0, {2, 3, 4}}, {2, {-1, -1, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.darkness ? "dark" : "lit");
        std::fill(visibleActors, visibleActors + kActorSlots, 2); // what earlier passes left
        visibleActorCount = 0;
        roomDarkness = c.darkness;
        updateCameraAnimations();
        captureLog([] { drawScene(0); });
        EXPECT_EQ(visibleActors[0], cameraAnimationEntry + 1);
        EXPECT_EQ(visibleActors[1], cameraAnimationEntry + 0);
        EXPECT_EQ(std::vector<int32_t>(drawPositions, drawPositions + 3), c.positions);
    }
}

// What a frame leaves for the next: the fade-in after a LIGHT change waits for a full redraw, the
// first game's cigar-smoke constant shows 2 for one pass only, and the redraw mode is spent.
TEST_F(DrawSceneCommands, LightChangesWaitForAFullRedrawAndTheSmokeConstantLastsOnePass) {
    struct Case {
        GameId game;
        int mode;
        int32_t lightBefore;
        int16_t smokeBefore;
        int32_t lightAfter;
        int16_t smokeAfter;
    } const cases[] = {
        {PIMB, 0, 1, 0, 1, 0},  // a normal frame keeps the change for later
        {PIMB, 1, 1, 0, 0, 0},  // a full redraw fades in
        {PIMB, 2, 0, 0, 0, 0},  // fades in anyway
        {VELD1, 0, 0, 2, 0, 1}, // the scripts have seen the smoke reach the player
        {VELD1, 0, 0, 1, 0, 1}, // still smoking
        {PIMB, 0, 0, 2, 0, 2},  // no cigar outside the first game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.game) + " mode " + std::to_string(c.mode));
        gameId = c.game;
        CVars.assign(size_t(cvarCountForGame(c.game)), 0);
        cvarIdTable = cvarIdTableForGame(c.game);
        const bool hasSmoke = hasCVar(kCVarCigarSmoke);
        if (hasSmoke)
            CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = c.smokeBefore;
        lightChanged = c.lightBefore;
        redrawMode = c.mode;
        scene.setList({0, 1, 2});
        {
            FrameServer frames; // the fade-in of a full redraw waits for frames
            captureLog([&] { scene.drawFrame(); });
        }
        EXPECT_EQ(lightChanged, c.lightAfter);
        EXPECT_EQ(redrawMode, 0);
        if (hasSmoke)
            EXPECT_EQ(CVars[size_t(findCVarIndex(kCVarCigarSmoke))], c.smokeAfter);
        else
            EXPECT_NE(c.game, VELD1);
    }
}

// Dark rooms and the lit circle of the first game's lamp carrier; the frame log of the debug option.
TEST_F(DrawSceneCommands, LogLinesKeepTheirRates) {
    struct Frame {
        int32_t tick;
        int16_t darkness;
    };
    struct Case {
        const char* name;
        GameId game;
        bool logOption;
        std::vector<Frame> frames;
        const char* line;
        int count;
    } const cases[] = {
        {"frame log each 60 ticks", PIMB, true, {{100, 0}, {130, 0}, {160, 0}, {161, 0}, {400, 0}}, "[DRAW] frame: floor 0", 3},
        {"frame log off", PIMB, false, {{100, 0}, {400, 0}}, "[DRAW]", 0},
        {"entries logged with the frame", PIMB, true, {{100, 0}, {130, 0}}, "[DRAW]   #", 3},
        {"lit circle once",
         VELD1,
         false,
         {{100, 2}, {101, 2}, {102, 2}},
         "[LIGHT] Lit circle around object 1 (floor 0 room 0)",
         1},
        {"lit circle ended once", VELD1, false, {{100, 2}, {101, 0}, {102, 0}}, "[LIGHT] Lit circle ended (floor 0 room 0)", 1},
        {"no circle outside the first game", PIMB, false, {{100, 2}, {101, 0}}, "[LIGHT]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameId = c.game;
        CVars.assign(size_t(cvarCountForGame(c.game)), 0);
        cvarIdTable = cvarIdTableForGame(c.game);
        if (hasCVar(13))
            CVars[size_t(findCVarIndex(13))] = 1; // the lamp is carried by world object 1
        options.logDrawOrder = c.logOption;
        lastDrawLogTick = 0;
        litCircleObject = -1;
        const std::string log = captureLog([&] {
            for (const Frame& f : c.frames) {
                gameTimer = f.tick;
                roomDarkness = f.darkness;
                scene.setList({0, 1, 2});
                scene.drawFrame();
            }
        });
        EXPECT_EQ(countOf(log, c.line), c.count) << log;
    }
    litCircleObject = -1;
}

TEST_F(DrawSceneCommands, TheLampCarrierCentresTheLitCircle) {
    gameId = VELD1;
    CVars.assign(size_t(cvarCountForGame(VELD1)), 0);
    cvarIdTable = cvarIdTableForGame(VELD1);
    ASSERT_TRUE(hasCVar(13));
    CVars[size_t(findCVarIndex(13))] = 1;
    roomDarkness = 2;
    captureLog([&] { scene.drawFrame(); });
    const Actor& carrier = actors[1];
    EXPECT_EQ(litCircleCentre[0], (carrier.screenX1 + carrier.screenX2) / 2);
    EXPECT_EQ(litCircleCentre[1], (carrier.screenY1 + carrier.screenY2) / 2);
    // Not drawn: the circle stays off the picture and everything is dark.
    actors[1].worldX = actors[1].roomX = -9000;
    scene.setList({0, 1, 2});
    captureLog([&] { scene.drawFrame(); });
    EXPECT_EQ(litCircleCentre[0], 4000);
    EXPECT_EQ(litCircleCentre[1], -2000);
    litCircleObject = -1;
}

// ---- The frame on offscreen OpenGL ----

class DrawSceneFrames : public OffscreenFrameTest {
protected:
    void SetUp() override {
        openView();
        scene.build();
        captureLog([] { readCameraMasks(0); });
    }
    void TearDown() override {
        scene.tearDown();
        closeView();
    }
    SceneWorld scene;
};

// Regenerate with ZEMBRA_WRITE_GOLDENS=1 (and look at the picture before committing it).
TEST_F(DrawSceneFrames, TwoCubesBehindMasksAndOneInFrontMatchTheirPicture) {
    beginGameView();
    scene.drawFrame();
    const std::vector<uint8_t> pixels = target.finish();
    expectGolden(pixels, "drawScene");
    // Independent of the picture: inside each mask's rectangle the masked cube shows the gradient,
    // outside it the cube's own faces; the near cube stands over everything.
    const auto picture = [](int x, int y) { return 0x10 + (y * 16 / 200 + x / 80) % 16; };
    const Actor& left = actors[0];
    const Actor& right = actors[1];
    ASSERT_GE(left.screenX1, 0);
    ASSERT_GE(right.screenX1, 0);
    int maskedLeft = 0, maskedRight = 0, cubeLeft = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int index = indexAt(pixels, x, y);
            const bool inLeft = x > left.screenX1 + 2 && x < left.screenX2 - 2 && y > left.screenY1 + 2 && y < left.screenY2 - 2;
            const bool inRight =
                x > right.screenX1 + 2 && x < right.screenX2 - 2 && y > right.screenY1 + 2 && y < right.screenY2 - 2;
            const bool inNear = x >= actors[2].screenX1 - 1 && x <= actors[2].screenX2 + 1 && y >= actors[2].screenY1 - 1 &&
                                y <= actors[2].screenY2 + 1;
            if (inNear)
                continue;
            if (inLeft && x >= 61 && x <= 109 && y >= 111 && y <= 149)
                maskedLeft += index == picture(x, y);
            else if (inLeft && (index & 0xF0) == 0x30)
                ++cubeLeft;
            if (inRight && x >= 181 && x <= 259 && y >= 61 && y <= 99) {
                maskedRight += index == picture(x, y);
                ASSERT_EQ(index, picture(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(maskedLeft, 100);
    EXPECT_GT(maskedRight, 100);
    EXPECT_GT(cubeLeft, 500);
}

// A flame standing where a mask's zone holds it: the mask is not drawn over it, so the whole disc
// shows, computed here from the projection (x distances scaled by 5/6 for the pixel shape).
TEST_F(DrawSceneFrames, AFlameInAMaskedZoneIsDrawnWhole) {
    Actor& flame = actors[3];
    flame.worldObjectIndex = -1;
    flame.flags = 0x20;
    flame.anim = 3; // the big flame, colour 255
    flame.room = 0;
    flame.endFrame = 100;
    flame.worldX = -250, flame.worldY = 100, flame.worldZ = -1000; // zone units (0, 0): the first mask's zone
    scene.setList({3});
    frameTicks = 0;
    beginGameView();
    scene.drawFrame();
    const std::vector<uint8_t> pixels = target.finish();
    // Depth 2000 - 1000, focal 300: centre (160 - 75, 100 + 30), radius 300 x 65 / 1000; inside the
    // first mask's rectangle 60..110 x 110..150.
    const double centreX = 85, centreY = 130, radius = 19.5;
    const auto picture = [](int x, int y) { return 0x10 + (y * 16 / 200 + x / 80) % 16; };
    int flamePixels = 0, wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const double dx = (x + 0.5 - centreX) * 5 / 6, dy = y + 0.5 - centreY;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (std::abs(distance - radius) < 0.75)
                continue; // the rim, where rounding decides
            const int expected = distance < radius ? 255 : picture(x, y);
            const int index = indexAt(pixels, x, y);
            flamePixels += expected == 255;
            if (index != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << index << ", expected " << expected;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(flamePixels, 1100); // about pi x 19.5 x 23.4
}

} // namespace
