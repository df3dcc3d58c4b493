// Drawing bodies: which primitives a body gives (closeness, the cut, back faces, unknown kinds,
// damaged bodies), the batches they reach on the null back end, the textures of the "TEXTURES"
// archive, and whole frames on offscreen OpenGL compared exactly with checked-in pictures.
#include "render/bodyPrimitives.h"
#include "render/cameras.h"
#include "render/renderBackend.h"
#include "render/render.h"

#include "data/bodyRecords.h"
#include "data/data.h"
#include "world/world.h"
#include "platform/platform.h"

#include "support/bodyAnimationWriter.h"
#include "support/dataFolder.h"
#include "gameViewTarget.h"
#include "goldenPicture.h"
#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Body> parsed(const FixtureBody& fixture, GameId game = VELD1) {
    const std::vector<uint8_t> bytes = bodyEntryBytes(fixture);
    return parseBody(bytes.data(), bytes.size(), game);
}

FixturePrimitive polygon(uint8_t kind, uint8_t material, uint8_t colour, std::vector<uint16_t> points,
                         std::vector<uint16_t> shading = {}) {
    return {kind, material, colour, 0, std::move(points), std::move(shading)};
}
FixturePrimitive single(uint8_t kind, uint16_t point, uint8_t colour, int16_t size = 0, uint8_t material = 0) {
    return {kind, material, colour, size, {point}, {}};
}

// A cube of side 400 about its centre with a wire spire on top: every fill kind but glass on its
// faces (their corners clockwise on the screen when seen from outside), lines, a lit sphere and
// three kinds of points.
FixtureBody cube() {
    FixtureBody body;
    body.points = {{-200, -200, -200}, {200, -200, -200}, {200, -200, 200}, {-200, -200, 200}, {-200, 200, -200},
                   {200, 200, -200},   {200, 200, 200},   {-200, 200, 200}, {0, -420, 0}};
    body.primitives = {
        polygon(1, 0, 0x3A, {3, 2, 1, 0}), // top, flat
        polygon(1, 3, 0x95, {5, 6, 7, 4}), // bottom, ramp across
        polygon(1, 1, 0x55, {1, 5, 4, 0}), // front, noise
        polygon(1, 4, 0x60, {0, 4, 7, 3}), // left, ramp down
        polygon(1, 5, 0x70, {2, 6, 5, 1}), // right, ramp down by halves
        polygon(1, 6, 0x80, {3, 7, 6, 2}), // back, ramp across the other way
    };
    for (uint16_t corner = 0; corner < 4; ++corner)
        body.primitives.push_back({0, 0, 0xF4, 0, {corner, 8}, {}});
    body.primitives.push_back(single(3, 8, 0xC4, 60, 3)); // sphere, lit
    body.primitives.push_back(single(6, 5, 0xDF));        // big point
    body.primitives.push_back(single(7, 6, 0xDF));        // perspective point
    body.primitives.push_back(single(2, 7, 0xDF));        // point
    return body;
}

// The fifth game's pyramid: two textured faces (kinds 8 and 10) and two corner-shaded faces (9).
FixtureBody pyramid() {
    FixtureBody body;
    body.flags = 128;
    body.points = {{-200, 200, -200}, {200, 200, -200}, {200, 200, 200}, {-200, 200, 200}, {0, -200, 0}};
    body.textures = {7, 8, {{64, 0, 127, 127, 0, 127}, {32, 0, 63, 63, 0, 63}}}; // apex, then the base's corners
    body.primitives = {
        polygon(8, 0, 0, {4, 1, 0}),               // front: texture 7, record 0
        polygon(10, 65, 0, {4, 2, 1}, {4, 2, 1}),  // right: texture 8, record 1
        polygon(9, 0, 0x46, {4, 3, 2}, {4, 3, 2}), // back
        polygon(9, 0, 0x66, {4, 0, 3}, {4, 0, 3}), // left
        polygon(1, 0, 0x2C, {0, 1, 2, 3}),         // base
    };
    return body;
}

void useCamera() {
    orientCamera(60, 100, 0);
    placeCamera(0, 0, 0);
    setProjectionParameters(160, 100, 2000, 300, 300);
}

void useCloseCamera() {
    orientCamera(0, 0, 0);
    placeCamera(0, 0, 0);
    setProjectionParameters(160, 100, 80, 300, 300);
}

void noScaleNoCut() {
    const float unchanged[6] = {1, 1, 1, 0, 0, 0};
    setBodyScale(unchanged);
    setCutLevel(false, 0);
    lightActive = false;
}

// ---- The primitive buffer ----

class BodyPrimitives : public ::testing::Test {
protected:
    void SetUp() override {
        resetRenderBackendForTests();
        gpu::Init settings;
        settings.type = gpu::RendererType::Noop;
        ASSERT_TRUE(gpu::init(settings));
        gameId = VELD1;
        noScaleNoCut();
        useCamera();
    }
    void TearDown() override {
        gpu::setTrace(false);
        gpu::shutdown();
        resetRenderBackendForTests();
        noScaleNoCut();
        gameId = VELD1;
    }
};

TEST_F(BodyPrimitives, EveryPrimitiveOfABodyInViewIsKeptInItsOrder) {
    auto body = parsed(cube());
    ASSERT_TRUE(body);
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), 0);
    ASSERT_EQ(primitiveCount, 14);
    const int kinds[14] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 3, 6, 7, 2};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(primitiveBuffer[i].kind, kinds[i]) << i;
    EXPECT_EQ(primitiveBuffer[10].size, 60);
    // The box holds every projected point; the model points carry depth / focal x.
    EXPECT_LT(lastDrawnBox[0], lastDrawnBox[2]);
    EXPECT_FLOAT_EQ(primitiveBuffer[0].modelPoints[0][3], primitiveBuffer[0].vertices[0][2] / 300);
    EXPECT_EQ(drawnBodyNumber, -1);
}

TEST_F(BodyPrimitives, AnimatedBodiesAreDrawnInTheirPose) {
    orientCamera(0, 0, 0);
    // A root bone of two points and a child of one hanging from point 1, turned a quarter.
    Body body;
    body.flags = 2;
    body.points = {{0, 0, 0}, {0, -200, 0}, {0, 0, 100}};
    BodyBone root, child;
    root.firstPoint = 0, root.pointCount = 2, root.pivotPoint = 0, root.parentBone = 255, root.boneNumber = 0;
    child.firstPoint = 2, child.pointCount = 1, child.pivotPoint = 1, child.parentBone = 0, child.boneNumber = 1;
    child.transform[1] = 256;
    body.bones = {root, child};
    body.boneOrder = {0, 1};
    linkBoneChildren(body);
    BodyPrimitive line;
    line.kind = 0, line.colour = 0x12, line.points = {1, 2};
    body.primitives = {line};
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, &body), 0);
    ASSERT_EQ(primitiveCount, 1);
    // The tip at (-100, -200, 0): 300 x -100 / 2000 + 160 and 300 x -200 / 2000 + 100.
    EXPECT_FLOAT_EQ(primitiveBuffer[0].vertices[1][0], 145);
    EXPECT_FLOAT_EQ(primitiveBuffer[0].vertices[1][1], 70);
    EXPECT_FLOAT_EQ(primitiveBuffer[0].vertices[0][0], 160);
    EXPECT_FLOAT_EQ(primitiveBuffer[0].vertices[0][1], 70);
    EXPECT_EQ(lastDrawnBox[0], 145);
    EXPECT_EQ(lastDrawnBox[3], 100);
}

TEST_F(BodyPrimitives, BodiesTouchingTheCameraKeepOnlyWhatBodyElevenMay) {
    useCloseCamera();
    FixtureBody close;
    close.points = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
    close.primitives = {
        polygon(1, 0, 0x11, {0, 1, 2, 3}), {0, 0, 0x22, 0, {0, 2}, {}}, single(2, 1, 0x33), single(3, 2, 0x44, 10)};
    auto body = parsed(close);
    struct Case {
        GameId game;
        int bodyNumber;
        int result;
        std::vector<int> kinds;
    } const cases[] = {
        {VELD1, -1, 1, {}},
        {VELD1, 11, 0, {1, 0, 2}}, // not the sphere
        {PIMB, 11, 0, {2}},        // only the point
        {VELD2, 12, 1, {}},
    };
    for (const Case& c : cases) {
        gameId = c.game;
        setDrawnBodyNumber(c.bodyNumber);
        EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), c.result) << c.game << " " << c.bodyNumber;
        std::vector<int> kinds;
        for (int i = 0; c.result == 0 && i < primitiveCount; ++i)
            kinds.push_back(primitiveBuffer[i].kind);
        EXPECT_EQ(kinds, c.kinds) << c.game << " " << c.bodyNumber;
        if (c.result == 1) {
            EXPECT_EQ(lastDrawnBox[0], 32000);
            EXPECT_EQ(lastDrawnBox[3], -32000);
        }
        EXPECT_EQ(drawnBodyNumber, -1);
    }
}

TEST_F(BodyPrimitives, TheCutKeepsTheUpperPartOfAFaceAndDropsPointsBelowIt) {
    orientCamera(0, 0, 0);
    FixtureBody hanging;
    hanging.points = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
    hanging.primitives = {polygon(1, 0, 0x11, {0, 1, 2, 3}),
                          {0, 0, 0x22, 0, {1, 2}, {}},
                          single(2, 3, 0x33),
                          single(2, 0, 0x44),
                          polygon(9, 0, 0x55, {0, 1, 2, 3}, {0, 1, 2, 3})};
    auto body = parsed(hanging);
    body->primitives[4].cornerShadingPoints.resize(2); // the last two corners unshaded
    setCutLevel(true, 0);
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), 0);
    ASSERT_EQ(primitiveCount, 4); // the face, the line, the upper point, the shaded face
    const RenderPrimitive& face = primitiveBuffer[0];
    ASSERT_EQ(face.vertexCount, 4);
    // Upper corners stay; the cut corners lie on the level's row, the screen centre (y 0 at depth 2000).
    const float rows[4] = {100 - 15, 100 - 15, 100, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(face.vertices[i][1], rows[i]) << i;
    EXPECT_FLOAT_EQ(face.modelPoints[2][1], 0); // the model point is cut too
    const RenderPrimitive& line = primitiveBuffer[1];
    ASSERT_EQ(line.vertexCount, 2);
    EXPECT_FLOAT_EQ(line.vertices[1][1], 100);
    EXPECT_EQ(primitiveBuffer[2].colour, 0x44);
    // Corner shades 32, 32, 0, 0 (two shading points for four corners): the cut corners halfway.
    const float shades[4] = {32, 32, 16, 16};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(primitiveBuffer[3].shades[i], shades[i]) << i;
    // Everything below the level: nothing left.
    setCutLevel(true, -200);
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), 1);
}

TEST_F(BodyPrimitives, TheFifthGameDropsFacesTurnedAway) {
    orientCamera(0, 0, 0);
    FixtureBody faces;
    faces.points = {{-100, -100, 0}, {100, -100, 0}, {0, 100, 0}};
    faces.primitives = {polygon(9, 0, 0x11, {0, 1, 2}, {0, 1, 2}), polygon(9, 0, 0x22, {0, 2, 1}, {0, 2, 1}),
                        polygon(1, 0, 0x33, {0, 2, 1})};
    auto body = parsed(faces);
    for (GameId game : {VELD1, ORVANE}) {
        gameId = game;
        EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), 0);
        std::vector<int> colours;
        for (int i = 0; i < primitiveCount; ++i)
            colours.push_back(primitiveBuffer[i].colour);
        EXPECT_EQ(colours, game == ORVANE ? std::vector<int>({0x11, 0x33}) : std::vector<int>({0x11, 0x22, 0x33}));
    }
}

TEST_F(BodyPrimitives, CornersAreShadedByTheLightOfTheObjectsRoomView) {
    orientCamera(0, 0, 0);
    FloorCamera camera;
    RoomView dark, lit;
    dark.room = 3;
    lit.room = 4;
    camera.roomViews = {dark, lit};
    roomCameras = {&camera};
    currentCamera = 0;
    FixtureBody faces;
    faces.points = {{-100, -100, -800}, {100, -100, 0}, {0, 100, 800}};
    faces.primitives = {polygon(9, 0, 0x11, {0, 1, 2}, {0, 1, 2})};
    auto body = parsed(faces);
    struct Case {
        int room;
        int16_t factor;  // of z, the light's first point; its second is the camera
        float shades[3]; // s = (z x factor) >> 16, shade = 32 + s / 8 pinned to 0..63
    } const cases[] = {
        {3, 2048, {32, 32, 32}}, // the view has no light
        {5, 2048, {32, 32, 32}}, // the camera does not see the room
        {4, 2048, {29, 32, 35}}, // s -25, 0, 25
        {4, 32767, {0, 32, 63}}, // s -400, 0, 399: pinned
    };
    for (const Case& c : cases) {
        const int16_t light[6] = {0, 0, c.factor, 0, 0, 0};
        std::memcpy(camera.roomViews[1].light, light, sizeof light);
        setObjectLight(c.room, 0, 0, 0);
        EXPECT_EQ(lightActive, c.room == 4);
        EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(primitiveBuffer[0].shades[i], c.shades[i]) << c.room << " " << c.factor << " corner " << i;
    }
    roomCameras.clear();
    currentCamera = -1;
}

TEST_F(BodyPrimitives, BodiesThatCannotBeDrawnGiveNothingAndLogOnce) {
    struct Case {
        const char* name;
        FixtureBody body;
        int result;
        const char* log;
    };
    FixtureBody noPrimitives = cube();
    noPrimitives.primitives.clear();
    FixtureBody unknownKind = cube();
    unknownKind.primitives.insert(unknownKind.primitives.begin() + 3, {5, 0, 0, 0, {}, {}});
    FixtureBody prerendered = cube();
    prerendered.flags = 4;
    FixtureBody pastThePoints = cube();
    pastThePoints.primitives[2].points[1] = 9;
    const Case cases[] = {
        {"no primitives", noPrimitives, 2, nullptr},
        {"kind 5", unknownKind, 0, "[RNDR] Body with a primitive of kind 5 not drawn"},
        {"flag 4", prerendered, 2, "[RNDR] unsupported model type prerenderFlag4 in renderer !"},
        {"point past the end", pastThePoints, 2, "[RNDR] Damaged body not drawn: primitive point outside the points"},
    };
    for (const Case& c : cases) {
        auto body = parsed(c.body);
        ASSERT_TRUE(body) << c.name;
        gpu::setTrace(true);
        gpu::takeTrace();
        const std::string log = captureLog([&] {
            EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), c.result) << c.name;
            EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), c.result) << c.name;
        });
        gpu::frame();
        for (const std::string& line : gpu::takeTrace())
            EXPECT_NE(line.rfind("draw", 0), 0u) << c.name << ": " << line;
        EXPECT_EQ(primitiveCount, 0) << c.name;
        if (c.result == 2) {
            EXPECT_EQ(lastDrawnBox[0], 32000) << c.name;
            EXPECT_EQ(lastDrawnBox[2], -32000) << c.name;
        }
        if (c.log) {
            EXPECT_EQ(countOf(log, c.log), 1) << c.name << ": " << log;
        } else {
            EXPECT_EQ(log, "") << c.name;
        }
    }
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, nullptr), 2);
}

// ---- The batches on the null back end ----

std::vector<std::string> drawLines(const std::vector<std::string>& trace) {
    std::vector<std::string> draws;
    for (const std::string& line : trace)
        if (line.rfind("draw", 0) == 0)
            draws.push_back(line);
    return draws;
}

// "draw view 0 program P vertices N" -> N
int vertexCountOf(const std::string& line) { return std::atoi(line.substr(line.rfind(' ') + 1).c_str()); }

TEST_F(BodyPrimitives, EachKindReachesItsBatchAndTheBodyIsFlushed) {
    gpu::setTrace(true);
    gpu::takeTrace();
    auto body = parsed(cube());
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), 0);
    EXPECT_EQ(flatBatch.count + noiseBatch.count + rampBatch.count + sphereBatch.count, 0); // flushed
    EXPECT_TRUE(lineBatch.empty());
    gpu::frame();
    const std::vector<std::string> draws = drawLines(gpu::takeTrace());
    // flat (top), noise (bottom), ramp (four sides), discs (sphere and three points), lines (four)
    ASSERT_EQ(draws.size(), 5u);
    const int vertices[5] = {6, 6, 24, 24, 24};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(vertexCountOf(draws[size_t(i)]), vertices[i]) << draws[size_t(i)];

    // The fifth game's pyramid: textured faces by texture number, corner-shaded faces untextured.
    gameId = ORVANE;
    replaceBodyTexture(7, std::vector<uint8_t>(256 * 128, 9));
    replaceBodyTexture(8, std::vector<uint8_t>(256 * 64, 10));
    auto textured = parsed(pyramid(), ORVANE);
    ASSERT_TRUE(textured);
    EXPECT_EQ(textured->primitives[1].texture, 8);
    // Turned so that the striped face and one shaded face look at the camera; the other shaded and
    // the checked face look away, and only the shaded one is dropped for it.
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 600, 0, textured.get()), 0);
    std::vector<int> kept;
    for (int i = 0; i < primitiveCount; ++i)
        kept.push_back(primitiveBuffer[i].kind);
    gpu::frame();
    const std::vector<std::string> pyramidDraws = drawLines(gpu::takeTrace());
    // flat (base), then textured batches by ascending id: -1 (the faces of kind 9 that face us), 7, 8
    std::vector<int> counts;
    for (const std::string& line : pyramidDraws)
        counts.push_back(vertexCountOf(line));
    EXPECT_EQ(counts, (std::vector<int>{6, 3, 3, 3}));
    EXPECT_EQ(kept, (std::vector<int>{8, 10, 9, 1}));
    bodyTexturePixels.clear();
}

TEST_F(BodyPrimitives, TexturesComeFromTheArchiveInWholeRowsAndShortOnesFallBack) {
    DataFolder folder;
    PakWriter pak;
    pak.addStored(std::vector<uint8_t>(600, 5)); // two rows and a half
    pak.addStored(std::vector<uint8_t>(200, 6)); // less than a row
    folder.writePak("TEXTURES", pak);
    bodyTexturePixels.clear();
    EXPECT_EQ(bodyTexture(0).size(), 512u);
    EXPECT_TRUE(bodyTexture(1).empty());
    EXPECT_TRUE(bodyTexture(4).empty()); // no such entry
    EXPECT_EQ(bodyTexturePixels.size(), 3u);
    // A new picture replaces the cached one.
    replaceBodyTexture(1, std::vector<uint8_t>(256, 3));
    EXPECT_EQ(bodyTexture(1).size(), 256u);

    // Without pixels kind 8 falls back to a flat face, kind 9 to an untextured shaded one.
    gameId = ORVANE;
    orientCamera(0, 0, 0);
    FixtureBody faces;
    faces.flags = 128;
    faces.points = {{-100, -100, 0}, {100, -100, 0}, {0, 100, 0}};
    faces.textures = {4, 4, {{0, 0, 10, 0, 5, 10}}};
    faces.primitives = {polygon(8, 0, 0, {0, 1, 2}), polygon(9, 0, 0x22, {0, 1, 2}, {0, 1, 2})}; // key 0: record 0
    auto body = parsed(faces, ORVANE);
    ASSERT_TRUE(body);
    gpu::setTrace(true);
    gpu::takeTrace();
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), 0);
    gpu::frame();
    const std::vector<std::string> draws = drawLines(gpu::takeTrace());
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(vertexCountOf(draws[0]), 3);
    EXPECT_EQ(vertexCountOf(draws[1]), 3);
    EXPECT_NE(draws[0].substr(0, draws[0].rfind(" vertices")), draws[1].substr(0, draws[1].rfind(" vertices")));
    bodyTexturePixels.clear();
}

// ---- Frames on offscreen OpenGL ----

class BodyFrames : public OffscreenFrameTest {
protected:
    void SetUp() override {
        std::srand(1); // the noise texture's bytes, made when the view opens
        openView();
        const std::vector<uint8_t> background(64000, 0x01);
        uploadBackgroundRect(background.data(), 0, 0, 320, 200);
        noScaleNoCut();
        useCamera();
    }
    void TearDown() override {
        closeView();
        bodyTexturePixels.clear();
        noScaleNoCut();
        gameId = VELD1;
        roomCameras.clear();
        currentCamera = -1;
    }
    std::vector<uint8_t> finish() { return target.finish(); }
};

TEST_F(BodyFrames, CubeOfEveryFillWithLinesAndDiscs) {
    auto body = parsed(cube());
    beginGameView();
    EXPECT_EQ(drawBodyModel(-250, 0, 0, 0, 40, 0, body.get()), 0);
    int32_t box[4] = {lastDrawnBox[0], lastDrawnBox[1], lastDrawnBox[2], lastDrawnBox[3]};
    // The same cube behind on the right, turned half a turn: its right and back faces show.
    EXPECT_EQ(drawBodyModel(350, 0, 600, 0, 552, 0, body.get()), 0);
    box[0] = std::min(box[0], lastDrawnBox[0]), box[1] = std::min(box[1], lastDrawnBox[1]);
    box[2] = std::max(box[2], lastDrawnBox[2]), box[3] = std::max(box[3], lastDrawnBox[3]);
    const auto pixels = finish();
    expectGolden(pixels, "bodyCube");
    // Where python3 puts the sphere on the spire's tip, a point of the top face and the middle of the
    // front face, the picture has their colours.
    struct Spot {
        int x, y, z;
        int index, mask;
    } const spots[] = {{0, -420, 0, 0xC4, 0xFF}, {-120, -200, 60, 0x3A, 0xFF}, {0, 0, -200, 0x50, 0xF0}};
    ScratchFolder scratch;
    {
        std::ofstream cases(scratch.file("cases.txt"));
        for (int i = 0; i < 1024; ++i)
            cases << cameraSine(i) << (i == 1023 ? "\n" : " ");
        for (const Spot& s : spots)
            cases << "S " << s.x << " " << s.y << " " << s.z << " -250 0 0 0 40 0 60 100 0 0 0 0 160 100 2000 300 300\n";
    }
    std::istringstream places(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/bodyTurns.py") + " < " +
                                            shellQuoted(scratch.file("cases.txt"))));
    for (const Spot& s : spots) {
        float sx = 0, sy = 0;
        ASSERT_TRUE(places >> sx >> sy);
        EXPECT_EQ(indexAt(pixels, int(sx), int(sy)) & s.mask, s.index)
            << s.x << "," << s.y << "," << s.z << " at " << sx << "," << sy;
    }
    // Nothing outside the bodies' boxes.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (x < box[0] - 12 || x > box[2] + 12 || y < box[1] - 12 || y > box[3] + 12) {
                ASSERT_EQ(indexAt(pixels, x, y), 0x01) << x << "," << y;
            }
}

TEST_F(BodyFrames, TexturedAndCornerShadedPyramidUnderItsLight) {
    gameId = ORVANE;
    std::vector<uint8_t> checker(256 * 128), stripes(256 * 64);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            checker[size_t(y * 256 + x)] = uint8_t(((x / 16 + y / 16) & 1) ? 0xA3 : 0xB8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            stripes[size_t(y * 256 + x)] = uint8_t((x / 8) & 1 ? 0x3E : 0x92);
    replaceBodyTexture(7, checker);
    replaceBodyTexture(8, stripes);
    // Shade rows: row r lifts a colour's shade nibble to r / 4.
    std::vector<uint8_t> shades(256 * 64);
    for (int row = 0; row < 64; ++row)
        for (int c = 0; c < 256; ++c)
            shades[size_t(row * 256 + c)] = uint8_t((c & 0xF0) | (row / 4));
    setShadeTable(shades.data());
    FloorCamera camera;
    RoomView view;
    const int16_t light[6] = {30000, -20000, 30000, 0, 0, 0};
    std::memcpy(view.light, light, sizeof light);
    camera.roomViews = {view};
    roomCameras = {&camera};
    currentCamera = 0;
    setObjectLight(0, 0, 0, 0);
    ASSERT_TRUE(lightActive);
    auto body = parsed(pyramid(), ORVANE);
    ASSERT_TRUE(body);
    beginGameView();
    // Turned two ways: the checked face and a shaded one, then the striped face and the other shaded one.
    EXPECT_EQ(drawBodyModel(250, 0, 0, 0, -60, 0, body.get()), 0);
    EXPECT_EQ(drawBodyModel(-300, 0, 200, 0, 600, 0, body.get()), 0);
    expectGolden(finish(), "bodyPyramid");
}

TEST_F(BodyFrames, ANewTexturePictureIsDrawnFromTheNextBodyOn) {
    gameId = ORVANE;
    std::vector<uint8_t> checker(256 * 128);
    for (size_t i = 0; i < checker.size(); ++i)
        checker[i] = uint8_t(((i % 256 / 16 + i / 256 / 16) & 1) ? 0xA3 : 0xB8);
    replaceBodyTexture(7, checker);
    auto body = parsed(pyramid(), ORVANE);
    beginGameView();
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, -60, 0, body.get()), 0);
    const auto before = finish();
    int textured = -1;
    for (int i = 0; i < 64000 && textured < 0; ++i)
        if (indexAt(before, i % 320, i / 320) == 0xA3)
            textured = i;
    ASSERT_GE(textured, 0);
    replaceBodyTexture(7, std::vector<uint8_t>(256 * 128, 0x55));
    beginGameView();
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, -60, 0, body.get()), 0);
    EXPECT_EQ(indexAt(finish(), textured % 320, textured / 320), 0x55);
}

TEST_F(BodyFrames, CutCubeShowsOnlyItsUpperHalf) {
    auto body = parsed(cube());
    setCutLevel(true, 0);
    beginGameView();
    EXPECT_EQ(drawBodyModel(0, 0, 0, 0, 0, 0, body.get()), 0);
    const auto pixels = finish();
    expectGolden(pixels, "bodyCubeCut");
    // The cut's ring lies on the level: nothing of the cube below its lowest corner on the screen.
    float lowest = 0;
    for (const float x : {-200.0f, 200.0f})
        for (const float z : {-200.0f, 200.0f}) {
            float sx = 0, sy = 0;
            ASSERT_TRUE(projectToScreen(x, 0, z, &sx, &sy));
            lowest = std::max(lowest, sy);
        }
    for (int y = int(lowest) + 2; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(indexAt(pixels, x, y), 0x01) << x << "," << y;
        }
}

} // namespace
