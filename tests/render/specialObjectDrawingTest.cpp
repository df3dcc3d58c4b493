// Special objects: particles and noise against an independent python3 reference (the C library's
// rand and single-precision arithmetic), flames and bodies kind by kind, the ends of an object's
// life, the cigar smoke reaching the player, and the draws that reach the back end.
#include "render/cameras.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "render/screenEffects.h"
#include "render/specialObjectDrawing.h"

#include "data/data.h"
#include "gpu/gpu.h"
#include "platform/platform.h"
#include "world/world.h"

#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The slot makeObject overwrites for every test object. It must differ from slot 1, where
// CigarSmoke puts the player.
constexpr int kSlot = 5;
// Tells makeObject to work the count out from the words. It lies outside the 16 bits a block's
// count has, so it cannot collide with a count a test wants to state, such as 30000 or -5.
constexpr int kAsManyAsHeld = -100000;

// The drawing code works on globals, so the fixture resets them both before and after each test.
// The Noop renderer needs no window, yet still yields the command trace that drawsOfFrame counts.
class SpecialObjects : public ::testing::Test {
protected:
    void SetUp() override {
        resetRenderBackendForTests();
        gpu::Init settings;
        settings.type = gpu::RendererType::Noop;
        ASSERT_TRUE(gpu::init(settings));
        // The returned lines are dropped on purpose, so that no test starts with trace lines from
        // before it.
        gpu::takeTrace();
        useGame(VELD1);
        for (Actor& a : actors)
            a = Actor{};
        worldObjects.clear();
        currentRoom = 0;
        cameraTargetActor = -1;
        // This has to exist before makeObject is called, because particle blocks are allocated in
        // it.
        specialObjectCache = createHqrMemoryCache(200000);
        // With this camera depth is z + 1000 and the screen centre is (160, 100): an object at z 0
        // has depth 1000, one at z -960 depth 40. The expected values of the tests and the camera
        // line sent to the python reference rest on these numbers.
        orientCamera(0, 0, 0);
        placeCamera(0, 0, 0);
        setProjectionParameters(160, 100, 1000, 300, 300);
        // One tick per draw, so an object's age equals the number of times it was drawn unless a
        // test changes this.
        frameTicks = 1;
    }
    void TearDown() override {
        for (Actor& a : actors)
            a = Actor{};
        worldObjects.clear();
        specialObjectCache.reset();
        cameraTargetActor = -1;
        gpu::setTrace(false);
        gpu::shutdown();
        resetRenderBackendForTests();
        frameTicks = 0;
    }
    // The game id, the number of variables and the id table belong together. Setting gameId alone
    // would leave variable lookups using the previous game's table and size.
    static void useGame(GameId game) {
        gameId = game;
        CVars.assign(size_t(cvarCountForGame(game)), 0);
        cvarIdTable = cvarIdTableForGame(game);
    }
    // A special object of a kind in kSlot; with particle words, a block holding them (kind 5: the
    // first word is the base colour) whose count says `statedCount`.
    static Actor& makeObject(int kind, int x, int y, int z, int lifetime, const std::vector<int>& words = {},
                             int statedCount = kAsManyAsHeld) {
        Actor& a = actors[kSlot];
        a = Actor{};
        // -2 marks a live special object. Drawing sets it to -1 when the object ends, which is how
        // the tests tell removal from merely drawing nothing.
        a.worldObjectIndex = -2;
        a.flags = 0x20;
        a.anim = int16_t(kind);
        a.worldX = int16_t(x), a.worldY = int16_t(y), a.worldZ = int16_t(z);
        a.endFrame = int16_t(lifetime);
        if (kind == 0 || kind == 1 || kind == 5) {
            // Kind 5 has a leading colour word and then six words per particle, the others just
            // three per particle: 13 words of kind 5 make (13 - 1) / 6 = 2 particles, 12 words of
            // kind 0 make 4. Kind 5 therefore needs at least its colour word, or the unsigned
            // subtraction below wraps.
            const bool drops = kind == 5;
            const size_t particleWords = drops ? words.size() - 1 : words.size();
            const int count = statedCount != kAsManyAsHeld ? statedCount : int(particleWords / (drops ? 6 : 3));
            // The size follows the words really given, two bytes each after a 4-byte header, and
            // not the stated count. That lets a test claim more particles than the block has room
            // for.
            const int32_t handle = specialObjectCache->allocate(int32_t(4 + 2 * particleWords));
            uint8_t* block = static_cast<uint8_t*>(specialObjectCache->find(handle));
            // Writes 16 bits, low byte first; a negative value keeps its two's complement form, so
            // -5 becomes FB FF.
            const auto put = [&](size_t at, int value) {
                block[at] = uint8_t(value);
                block[at + 1] = uint8_t(value >> 8);
            };
            put(0, drops ? words[0] : 0);
            put(2, count);
            // For kind 5 the loop starts at word 1, since word 0 already went into the header as
            // the base colour.
            for (size_t i = drops ? 1 : 0, at = 4; i < words.size(); ++i, at += 2)
                put(at, words[i]);
            // The actor's frame field carries the cache handle for particle kinds; drawing finds
            // the block through it.
            a.frame = int16_t(handle);
        }
        return a;
    }
    // Turns the last draw into the text form the python reference prints, one line per disc and
    // the box last, so that a frame is compared as a list of strings.
    static std::vector<std::string> drawnLines() {
        std::vector<std::string> lines;
        char line[160];
        for (int i = 0; i < specialObjectDiscCount; ++i) {
            const SpecialObjectDisc& d = specialObjectDiscs[i];
            // Nine significant digits tell any two different floats apart, so equal text means
            // equal single-precision values, not merely close ones.
            std::snprintf(line, sizeof line, "%.9g %.9g %.9g %d %.9g", double(d.x), double(d.y), double(d.depth), d.colour,
                          double(d.radius));
            lines.push_back(line);
        }
        std::snprintf(line, sizeof line, "box %d %d %d %d", lastDrawnBox[0], lastDrawnBox[1], lastDrawnBox[2], lastDrawnBox[3]);
        lines.push_back(line);
        return lines;
    }
    // The draws of the frame so far, as the back end's command stream shows them.
    static int drawsOfFrame() {
        // Old trace lines are thrown away first, and tracing is on for just this one gpu::frame
        // call. As that call ends the frame, a second call counts only what was drawn after the
        // first.
        gpu::takeTrace();
        gpu::setTrace(true);
        gpu::frame();
        gpu::setTrace(false);
        int draws = 0;
        for (const std::string& line : gpu::takeTrace())
            draws += line.rfind("draw view", 0) == 0;
        return draws;
    }
};

// All objects go to the reference in one run, and its output is then read in step with our own
// draws. A frame there is a "frame N" header, its disc lines, and a closing "box" line or a lone
// "removed".
TEST_F(SpecialObjects, ParticlesFollowThePythonReference) {
    struct Case {
        int kind, x, y, z, lifetime, frames, ticks;
        std::vector<int> words;
    } const cases[] = {
        // Smoke rising from four points.
        {0, 20, 100, 800, 60, 4, 2, {0, 0, 0, 10, -5, 3, -10, 4, 8, 30, 0, -30}},
        // Sparks thrown outward; the last starts behind the camera and is never drawn.
        {1, -30, 50, 600, 25, 3, 3, {10, 0, -20, -5, 5, 5, 0, -10, 40, 60, 20, -10, 0, 0, -1590}},
        // Drops falling from a base colour of 112; the object ends in its third frame.
        {5, 0, -200, 900, 3, 4, 1, {112, 0, 0, 0, 3, -5, 2, 10, 0, -4, -2, -8, 1, 0, 5, 0, 0, 0, 0}},
        // Sparks that outlive a long frame: removed at once.
        {1, 0, 0, 500, 4, 2, 5, {1, 2, 3}},
    };
    ScratchFolder scratch;
    std::ostringstream input;
    // Must repeat the camera set in SetUp, or every projected value differs.
    input << "camera 0 0 0 160 100 1000 300 300\n";
    for (const Case& c : cases) {
        input << "object " << c.kind << " " << c.x << " " << c.y << " " << c.z << " " << c.lifetime << " " << c.frames << " "
              << c.ticks;
        for (int w : c.words)
            input << " " << w;
        input << "\n";
    }
    scratch.write("objects.txt", input.str());
    std::istringstream theirs(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/specialObjects.py") + " < " +
                                            shellQuoted(scratch.file("objects.txt"))));
    std::string line;
    // From here on `line` holds the next unread header whenever a frame begins.
    std::getline(theirs, line);
    // Seeded once for the whole run, not per case. The random numbers one object uses up decide
    // which ones the next gets, so the cases have to be drawn in the order they were written to
    // the input.
    std::srand(1);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        makeObject(c.kind, c.x, c.y, c.z, c.lifetime, c.words);
        frameTicks = c.ticks;
        for (int frame = 0; frame < c.frames; ++frame) {
            ASSERT_EQ(line, "frame " + std::to_string(frame)) << "case " << n;
            std::vector<std::string> expected;
            while (std::getline(theirs, line) && line.rfind("frame", 0) != 0) {
                expected.push_back(line);
                // A closing line ends the frame, and the header after it is read at once to keep
                // `line` one step ahead for the next frame or case.
                if (line.rfind("box", 0) == 0 || line == "removed") {
                    std::getline(theirs, line);
                    break;
                }
            }
            drawSpecialObject(kSlot);
            if (expected.size() == 1 && expected[0] == "removed") {
                EXPECT_EQ(actors[kSlot].worldObjectIndex, -1) << "case " << n << " frame " << frame;
                // The reference prints nothing more for a removed object. The third case asks for
                // 4 frames but ends in its third, so the next header is already "frame 0" of the
                // fourth case.
                break;
            }
            EXPECT_EQ(drawnLines(), expected) << "case " << n << " frame " << frame;
        }
    }
}

TEST_F(SpecialObjects, NoiseFollowsThePythonReference) {
    // A fixed seed, so that a failing point turns up again on the next run.
    std::mt19937 random(126);
    std::uniform_real_distribution<float> small(-8.0f, 8.0f), large(-3000.0f, 3000.0f);
    std::vector<std::pair<float, float>> points = {{0, 0}, {1, 1}, {-1, -1}, {0.5f, -0.5f}, {17, 17}, {41.25f, -3.75f}};
    // Every third point is drawn from the wide range: 200 large and 400 small ones, after the six
    // chosen by hand.
    for (int i = 0; i < 600; ++i)
        points.push_back(i % 3 ? std::pair{small(random), small(random)} : std::pair{large(random), large(random)});
    ScratchFolder scratch;
    std::ostringstream input;
    char line[120];
    for (const auto& [x, y] : points) {
        std::snprintf(line, sizeof line, "noise %.9g %.9g\n", double(x), double(y));
        input << line;
    }
    scratch.write("noise.txt", input.str());
    std::istringstream theirs(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/specialObjects.py") + " < " +
                                            shellQuoted(scratch.file("noise.txt"))));
    int mismatches = 0;
    for (const auto& [x, y] : points) {
        std::string word;
        float hash = 0, value = 0;
        // Each point consumes exactly one word and two numbers, which keeps the answers aligned
        // with the points. Output that ends early stops the test here.
        ASSERT_TRUE(theirs >> word >> hash >> value);
        const float ourHash = noiseHash(x, y), ourValue = valueNoise(x, y);
        // Compared exactly, without a tolerance, because the reference computes in single
        // precision too.
        if (ourHash != hash || ourValue != value) {
            ADD_FAILURE() << "at " << x << ", " << y << ": ours " << ourHash << " " << ourValue << ", reference " << hash << " "
                          << value;
            // Gives up at the eleventh mismatch, so a broken noise function does not flood the
            // log.
            if (++mismatches > 10)
                break;
        }
        EXPECT_TRUE(ourValue >= 0 && ourValue <= 1) << x << ", " << y;
    }
}

TEST_F(SpecialObjects, FlamesAndBodiesKindByKind) {
    struct Case {
        const char* what;
        GameId game;
        int kind, z, lifetime;
        std::vector<SpecialObjectDisc> discs;
        std::array<int32_t, 4> box;
    } const cases[] = {
        // Depth 1000, 0.9 of its time left: radius 300 x 0.9 x 35 / 1000. A flame's box stays
        // empty, so that no mask is drawn over it.
        {"flame", VELD1, 2, 0, 10, {{160, 100, 1000, 144, 9.45f}}, {32000, 32000, -32000, -32000}},
        {"big flame of the first game", VELD1, 3, 0, 5, {{160, 100, 1000, 255, 15.6f}}, {32000, 32000, -32000, -32000}},
        {"big flame of the second", PIMB, 3, 0, 5, {{160, 100, 1000, 255, 15.6f}}, {32000, 32000, -32000, -32000}},
        // Depth 40: behind the nearest plane, nothing drawn and the box left empty.
        {"flame behind the camera", VELD1, 2, -960, 10, {}, {32000, 32000, -32000, -32000}},
        // A body kind without a body: the box is the body renderer's empty one.
        {"body of the third game", VELD2, 3, 0, 5, {}, {320, 200, -1, -1}},
    };
    for (const Case& c : cases) {
        useGame(c.game);
        // No body is attached, which matters only in the third game, where kind 3 is drawn as a
        // body instead of a flame.
        makeObject(c.kind, 0, 0, c.z, c.lifetime).body = -1;
        drawSpecialObject(kSlot);
        // Fatal, because the loop below indexes the drawn discs by the expected count.
        ASSERT_EQ(specialObjectDiscCount, int(c.discs.size())) << c.what;
        for (size_t i = 0; i < c.discs.size(); ++i) {
            const SpecialObjectDisc& d = specialObjectDiscs[i];
            EXPECT_EQ(d.x, c.discs[i].x) << c.what;
            EXPECT_EQ(d.y, c.discs[i].y) << c.what;
            EXPECT_EQ(d.depth, c.discs[i].depth) << c.what;
            EXPECT_EQ(d.colour, c.discs[i].colour) << c.what;
            // Only the radius gets a tolerance: its expected value is a rounded decimal of a
            // product such as 300 x 0.9 x 35 / 1000.
            EXPECT_NEAR(d.radius, c.discs[i].radius, 1e-4f) << c.what;
        }
        EXPECT_EQ((std::array<int32_t, 4>{lastDrawnBox[0], lastDrawnBox[1], lastDrawnBox[2], lastDrawnBox[3]}), c.box) << c.what;
        EXPECT_EQ(drawsOfFrame(), c.discs.empty() ? 0 : 1) << c.what;
        // Drawing nothing does not end an object: the flame behind the camera stays alive.
        EXPECT_EQ(actors[kSlot].worldObjectIndex, -2) << c.what;
    }
}

TEST_F(SpecialObjects, EachParticleKindDrawsOnceAFrameIntoTheBackEnd) {
    const std::vector<int> three = {0, 0, 0, 20, 0, 0, -20, 0, 0};
    // The base colour, then two drops of six words each, hence the 2 discs expected below.
    const std::vector<int> drops = {112, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0};
    for (int kind : {0, 1, 5}) {
        std::srand(1);
        makeObject(kind, 0, 0, 1000, 18, kind == 5 ? drops : three);
        for (int frame = 0; frame < 3; ++frame) {
            drawSpecialObject(kSlot);
            EXPECT_EQ(specialObjectDiscCount, kind == 5 ? 2 : 3) << "kind " << kind;
            // All discs of an object share a single draw call: three discs still count as one.
            EXPECT_EQ(drawsOfFrame(), 1) << "kind " << kind << " frame " << frame;
        }
        actors[kSlot] = Actor{};
    }
}

TEST_F(SpecialObjects, ObjectsEndWithTheirTimeOrTheirBlock) {
    // An object that ends during its draw has an empty box, not the box of the body drawn before it.
    const auto previousBodyDrawn = [] { lastDrawnBox[0] = 10, lastDrawnBox[1] = 20, lastDrawnBox[2] = 30, lastDrawnBox[3] = 40; };
    // The minimum corner lies beyond the maximum one, so the box covers no pixel.
    const auto expectEmptyBox = [] {
        EXPECT_EQ((std::vector<int>(lastDrawnBox, lastDrawnBox + 4)), (std::vector<int>{32000, 32000, -32000, -32000}));
    };
    // A lifetime of 0 ends at the first draw.
    makeObject(2, 0, 0, 0, 0);
    // Without this stale box, a draw that forgot to reset the box could pass unnoticed.
    previousBodyDrawn();
    drawSpecialObject(kSlot);
    EXPECT_EQ(actors[kSlot].worldObjectIndex, -1);
    EXPECT_EQ(drawsOfFrame(), 0);
    expectEmptyBox();
    // The age reaches the lifetime on the third tick.
    makeObject(2, 0, 0, 0, 3);
    for (int frame = 0; frame < 3; ++frame) {
        previousBodyDrawn();
        drawSpecialObject(kSlot);
    }
    EXPECT_EQ(actors[kSlot].worldObjectIndex, -1);
    expectEmptyBox();
    // A particle kind whose block has gone.
    makeObject(0, 0, 0, 0, 60).frame = 1234;
    previousBodyDrawn();
    drawSpecialObject(kSlot);
    EXPECT_EQ(actors[kSlot].worldObjectIndex, -1);
    expectEmptyBox();
    // A block whose count says more than it holds: only the particles it holds are drawn.
    std::srand(1);
    // The block is 4 + 6 x 2 = 16 bytes, room for two particles, while its count claims 30000.
    makeObject(0, 0, 0, 500, 60, {0, 0, 0, 10, 0, 0}, 30000);
    drawSpecialObject(kSlot);
    EXPECT_EQ(specialObjectDiscCount, 2);
    // A negative count draws nothing, but unlike a missing block it leaves the object alive, as
    // the last check shows.
    makeObject(0, 0, 0, 500, 60, {0, 0, 0}, -5);
    drawSpecialObject(kSlot);
    EXPECT_EQ(specialObjectDiscCount, 0);
    EXPECT_EQ(actors[kSlot].worldObjectIndex, -2);
}

// Sets up the one situation in which the smoke does touch the player. The tests below then change
// one thing at a time and see whether the touch still happens.
class CigarSmoke : public SpecialObjects {
protected:
    void SetUp() override {
        // Has to come first: it clears the actors, world objects, camera target and variables that
        // the rest fills in.
        SpecialObjects::SetUp();
        // The smoke at (0, 0, 2000) tracks world object 0; the player (slot 1, world object 1) stands
        // right under it, so the point 200 above its feet is the smoke's own centre.
        worldObjects.assign(2, WorldObject{});
        // Any slot but -1 will do here, since -1 would mean that the tracked object is no longer
        // active and end the smoke.
        worldObjects[0].actorIndex = 7;
        worldObjects[1].actorIndex = 1;
        // A lifetime of 0 does not end this kind as it does a flame; the smoke lasts as long as
        // the object it tracks.
        Actor& smoke = makeObject(4, 0, 0, 2000, 0);
        smoke.trackNumber = 0;
        smoke.room = 0;
        // The reach is measured in room coordinates, equal here for smoke and player and so a
        // distance of 0. The world coordinates decide where the player's points fall on screen.
        smoke.roomX = 100, smoke.roomZ = 100;
        Actor& player = actors[1];
        player.worldObjectIndex = 1;
        player.room = 0;
        // Y grows downwards, so feet at 200 put the point 200 above them at y 0, the height of the
        // smoke.
        player.worldX = 0, player.worldY = 200, player.worldZ = 2000;
        player.roomX = 100, player.roomZ = 100;
        player.animType = 1;
        cameraTargetActor = 1;
        // 1 means that the scripts are waiting for a touch; drawing raises it to 2 when the smoke
        // reaches the player.
        CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = 1;
        lastSmokeTouchTick = 0;
        // Far enough past the last touch at 0 that the 120-tick pause does not hold back the first
        // one.
        gameTimer = 5000;
    }
    void TearDown() override {
        gameTimer = 0;
        lastSmokeTouchTick = 0;
        SpecialObjects::TearDown();
    }
    static int smokeState() { return CVars[size_t(findCVarIndex(kCVarCigarSmoke))]; }
};

TEST_F(CigarSmoke, ReachesThePlayerAtMostOncePerHundredTwentyTicks) {
    drawSpecialObject(kSlot);
    EXPECT_EQ(smokeState(), 2);
    EXPECT_EQ(lastSmokeTouchTick, 5000u);
    EXPECT_EQ(actors[kSlot].frameCount, 1);
    // The centre as a fraction of the screen: 160 / 320 and 100 / 200.
    EXPECT_FLOAT_EQ(screenEffects.smokeArea[0], 0.5f);
    EXPECT_FLOAT_EQ(screenEffects.smokeArea[1], 0.5f);
    EXPECT_GT(screenEffects.smokeArea[2], 0.0f);
    EXPECT_EQ(drawsOfFrame(), 0); // the display layer draws the smoke, not the primitives
    // Put back to waiting, as otherwise the pause could not be told from a variable that is simply
    // still 2.
    CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = 1;
    // 119 ticks after the touch at 5000 is one too few; 5120 below makes the full 120.
    gameTimer = 5119;
    drawSpecialObject(kSlot);
    EXPECT_EQ(smokeState(), 1);
    gameTimer = 5120;
    drawSpecialObject(kSlot);
    EXPECT_EQ(smokeState(), 2);
}

TEST_F(CigarSmoke, ItsReachSwellsFromThreeHundredToFourteenHundredOverEightSeconds) {
    // The player's feet 900 from the smoke in its room (its point on screen still the centre).
    struct Case {
        int ageBefore;
        bool reached;
    } const cases[] = {{-1, false}, {119, false}, {159, true}, {239, true}, {329, true}, {359, false}, {479, false}};
    for (const Case& c : cases) {
        // The framework sets the fixture up only once per test, so each case renews it by hand. A
        // touch in one case would otherwise leave the variable at 2 and start the pause for the
        // next.
        TearDown();
        SetUp();
        actors[1].roomX = 1000;
        // The draw adds one tick before testing. From 159 the age is 160 and the reach 0.75 x 1100
        // + 300 = 1125, enough for a distance of 900; from 119 it is 120 and the reach 0.5 x 1100
        // + 300 = 850, too short. Age 360 gives 850 again on the way back, and 480 returns to 300.
        actors[kSlot].frameCount = int16_t(c.ageBefore);
        drawSpecialObject(kSlot);
        // Reach after the tick: (0.5 - 0.5 cos(2 pi age / 480)) x 1100 + 300.
        EXPECT_EQ(smokeState(), c.reached ? 2 : 1) << "age " << c.ageBefore + 1;
    }
}

TEST_F(CigarSmoke, IsNotTestedWhereThePlayerCannotBeReached) {
    struct Case {
        const char* what;
        // A plain function pointer suffices because the changes touch globals only and capture
        // nothing.
        void (*change)();
    } const cases[] = {
        {"player in another room", [] { actors[1].room = 1; }},
        {"smoke in another room", [] { actors[kSlot].room = 1; }},
        {"scripts not waiting", [] { CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = 0; }},
        {"no camera target", [] { cameraTargetActor = -1; }},
        {"player in a one-off animation", [] { actors[1].animType = 0; }},
        {"player about to start a one-off animation", [] { actors[1].nextAnim = 3; }},
        {"player out of reach", [] { actors[1].roomX = 3000; }},
        {"player's points outside the cloud", [] { actors[1].worldY = 9000; }},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.change();
        // Read after the change, since one case sets the variable to 0 itself and must find it
        // still 0.
        const int before = smokeState();
        drawSpecialObject(kSlot);
        EXPECT_EQ(smokeState(), before) << c.what;
        // SetUp left this at 0, so a touch would show here as 5000 even if the variable looked
        // unchanged.
        EXPECT_EQ(lastSmokeTouchTick, 0u) << c.what;
        EXPECT_EQ(actors[kSlot].worldObjectIndex, -2) << c.what;
    }
}

TEST_F(CigarSmoke, EndsWhenItsObjectIsNoLongerActive) {
    // The tracked object leaves its actor slot. The smoke then removes itself, and the variable
    // drops from 1 to 0, so it no longer reads as waiting.
    worldObjects[0].actorIndex = -1;
    drawSpecialObject(kSlot);
    EXPECT_EQ(actors[kSlot].worldObjectIndex, -1);
    EXPECT_EQ(smokeState(), 0);
    EXPECT_EQ(lastDrawnBox[0], 32000);
}

} // namespace
