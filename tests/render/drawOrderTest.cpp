// The draw order: the in-front test, small scenes worked by hand, the contradiction log, and lists
// of up to 50 random boxes against an independent python3 reference.
#include "render/cameras.h"
#include "render/drawOrder.h"
#include "render/render.h"

#include "platform/platform.h"
#include "world/world.h"

#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Box = std::array<int32_t, 6>; // x1, x2, y1, y2, z1, z2

class DrawOrder : public ::testing::Test {
protected:
    void SetUp() override {
        for (Actor& a : actors)
            a = Actor{};
        visibleActorCount = 0;
        currentRoom = 0;
        currentFloor = 0;
        orientCamera(0, 0, 0);
        placeCamera(0, -1000, 0);
        setProjectionParameters(160, 100, 1000, 300, 300);
    }
    void TearDown() override {
        for (Actor& a : actors)
            a = Actor{};
        visibleActorCount = 0;
    }
    // Slot i + 10 holds box i (so that slots and entry numbers differ); the draw list is in box order.
    static void placeBoxes(const std::vector<Box>& boxes) {
        visibleActorCount = int32_t(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            const int slot = int(i + 10) % kActorSlots;
            Actor& a = actors[slot];
            a.worldObjectIndex = int16_t(100 + i);
            a.room = 0;
            a.zv = ZV{boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3], boxes[i][4], boxes[i][5]};
            visibleActors[i] = slot;
        }
    }
    // The draw list as box numbers.
    static std::vector<int> drawnBoxes() {
        std::vector<int> order;
        for (int i = 0; i < visibleActorCount; ++i)
            order.push_back((visibleActors[i] - 10 + kActorSlots) % kActorSlots);
        return order;
    }
};

TEST_F(DrawOrder, InFrontOfDecidesBySeparatedAxesThenByTheThinnestOverlap) {
    struct Case {
        const char* what;
        CameraPosition camera;
        Box a, b;
        int expected;
    } const cases[] = {
        {"a nearer on z", {0, 0, 0}, {0, 10, 0, 10, 100, 200}, {0, 10, 0, 10, 300, 400}, 1},
        {"b nearer on z", {0, 0, 0}, {0, 10, 0, 10, 300, 400}, {0, 10, 0, 10, 100, 200}, -1},
        {"camera beyond both on z", {0, 0, 1000}, {0, 10, 0, 10, 100, 200}, {0, 10, 0, 10, 300, 400}, -1},
        // Camera exactly midway in the gap: it counts as not below the middle.
        {"midway, a lower on x", {150, 0, 0}, {0, 100, 0, 10, 0, 10}, {200, 300, 0, 10, 0, 10}, -1},
        {"midway, b lower on x", {150, 0, 0}, {200, 300, 0, 10, 0, 10}, {0, 100, 0, 10, 0, 10}, 1},
        {"axes agree", {0, 0, 0}, {0, 10, 0, 10, 0, 10}, {100, 110, 100, 110, 100, 110}, 1},
        {"axes contradict", {0, 0, 0}, {0, 10, 100, 110, 0, 10}, {100, 110, 0, 10, 0, 10}, 0},
        // Overlapping everywhere: z overlaps least, and a's centre lies nearer the camera on z.
        {"overlap, thinnest z", {0, 0, 0}, {0, 100, 0, 100, 0, 60}, {0, 100, 0, 100, 50, 200}, 1},
        {"overlap, thinnest y", {0, 0, 0}, {0, 100, 50, 200, 0, 100}, {0, 100, 0, 60, 0, 100}, -1},
        {"overlap, x on a tie", {0, 0, 0}, {50, 200, 0, 100, 0, 100}, {0, 150, 0, 100, 0, 100}, -1},
        // Same centre distance on the axis: the squared centre distances decide.
        {"tie on axis, a nearer", {0, 0, 0}, {-50, 50, 0, 10, 0, 10}, {-50, 50, 0, 10, 5, 15}, 1},
        {"tie on axis, b nearer", {0, 0, 0}, {-50, 50, 0, 10, 5, 15}, {-50, 50, 0, 10, 0, 10}, -1},
    };
    for (const Case& c : cases) {
        placeCamera(c.camera.x, c.camera.y, c.camera.z);
        EXPECT_EQ(inFrontOf(c.a.data(), c.b.data()), c.expected) << c.what;
    }
    // Identical boxes: each is in front of the other, whichever comes first.
    const Box same = {0, 10, 0, 10, 100, 110};
    EXPECT_EQ(inFrontOf(same.data(), same.data()), 1);
}

TEST_F(DrawOrder, SmallScenesWorkedByHand) {
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::vector<int> expected;
    } const cases[] = {
        {"empty list", {}, {}},
        {"one entry", {{0, 10, 0, 10, 500, 510}}, {0}},
        // Screen boxes far apart: no relation, the farther first.
        {"side by side", {{-500, -400, 0, 100, 1000, 1100}, {400, 500, 0, 100, 2000, 2100}}, {1, 0}},
        {"side by side, other order", {{400, 500, 0, 100, 2000, 2100}, {-500, -400, 0, 100, 1000, 1100}}, {0, 1}},
        // Mirror images about the camera: equally far, so the lower entry number first.
        {"equally far", {{400, 500, 0, 100, 1000, 1100}, {-500, -400, 0, 100, 1000, 1100}}, {0, 1}},
        // A small box on a long floor slab, seen from above: the slab's centre is nearer, yet the box
        // stands in front of it and comes after.
        {"box on a slab", {{-100, 100, -100, -1, 2000, 2100}, {-2000, 2000, 0, 10, 500, 3000}}, {1, 0}},
        // One in front of the other on z, with the nearer given first.
        {"one in front", {{-100, 100, 0, 100, 1000, 1100}, {-100, 100, 0, 100, 2000, 2100}}, {1, 0}},
        // A box reaching behind the camera covers the whole screen, so it meets box 1, whose screen
        // box is far from its own corners: nearer the camera on x, it comes after box 1 although its
        // centre is farther.
        {"behind the camera",
         {{-600, -500, 0, 100, -1500, 5000}, {-800, -700, 0, 100, 300, 400}, {5000, 5100, 0, 100, 3000, 3100}},
         {2, 1, 0}},
    };
    for (const Case& c : cases) {
        placeBoxes(c.boxes);
        sortDrawList();
        EXPECT_EQ(drawnBoxes(), c.expected) << c.what;
    }
}

// Three boxes whose relations go round: 0 in front of 1, 1 in front of 2, 2 in front of
// 0. Centre distances from (0, -1000, 0): 4 491 875, 3 472 500 and 4 176 250: box 0, the farthest, is
// taken first; that frees box 2 (in front of 0 only), then box 1.
const std::vector<Box> cycleOfThree = {
    {-150, 0, -50, 200, 1750, 1900}, {0, 200, -200, 100, 1450, 1750}, {-100, 250, 200, 400, 1450, 1700}};

TEST_F(DrawOrder, ACycleTakesTheFarthestAndLogsOncePerSixtyTicks) {
    ASSERT_EQ(inFrontOf(cycleOfThree[0].data(), cycleOfThree[1].data()), 1);
    ASSERT_EQ(inFrontOf(cycleOfThree[1].data(), cycleOfThree[2].data()), 1);
    ASSERT_EQ(inFrontOf(cycleOfThree[2].data(), cycleOfThree[0].data()), 1);
    lastOrderLogTick = 0;
    currentFloor = 3;
    currentRoom = 0;
    const int32_t savedTimer = gameTimer;
    struct Pass {
        int32_t tick;
        int blocks;
    } const passes[] = {{1000, 1}, {1030, 0}, {1059, 0}, {1060, 1}, {1061, 0}};
    for (const Pass& pass : passes) {
        gameTimer = pass.tick;
        placeBoxes(cycleOfThree);
        const std::string log = captureLog([] { sortDrawList(); });
        EXPECT_EQ(drawnBoxes(), (std::vector<int>{0, 2, 1})) << pass.tick;
        EXPECT_EQ(countOf(log, "[ORDER] contradiction"), pass.blocks) << pass.tick;
        if (pass.blocks) {
            EXPECT_NE(
                log.find("[ORDER] contradiction: floor 3 room 0 camera " + std::to_string(currentCamera) + " at 0,-1000,0\n"),
                std::string::npos)
                << log;
            EXPECT_NE(log.find("[ORDER]   actor 10 world 100 room 0 box X -150..0 Y -50..200 Z 1750..1900\n"), std::string::npos)
                << log;
            EXPECT_EQ(countOf(log, "[ORDER]   actor "), 3) << log;
        }
    }
    gameTimer = savedTimer;
}

TEST_F(DrawOrder, BoxesOfOtherRoomsAreMovedIntoTheCurrentRoom) {
    // Room 1 starts 300 tens of units further on z: its box at z 4500 lies at 1500 in the current
    // room, in front of the current room's box at 3000 (left where it is, it would lie behind it).
    rooms.assign(2, Room{});
    rooms[1].worldZ = 300;
    placeBoxes({{-100, 100, 0, 100, 3000, 3100}, {-100, 100, 0, 100, 4500, 4600}});
    actors[11].room = 1;
    sortDrawList();
    EXPECT_EQ(drawnBoxes(), (std::vector<int>{0, 1}));
    actors[11].room = 0;
    placeBoxes({{-100, 100, 0, 100, 3000, 3100}, {-100, 100, 0, 100, 4500, 4600}});
    sortDrawList();
    EXPECT_EQ(drawnBoxes(), (std::vector<int>{1, 0}));
    rooms.clear();
}

TEST_F(DrawOrder, RandomListsFollowThePythonReference) {
    std::mt19937 random(125);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    struct Scene {
        CameraPosition camera;
        std::vector<Box> boxes;
    };
    std::vector<Scene> scenes;
    std::ostringstream input;
    for (int round = 0; round < 40; ++round) {
        Scene scene;
        scene.camera = {between(-500, 500), between(-1500, 0), between(-800, 200)};
        input << "scene " << scene.camera.x << " " << scene.camera.y << " " << scene.camera.z << " 160 100 1000 300 300\n";
        const int count = round < 4 ? 50 : between(2, 50);
        for (int i = 0; i < count; ++i) {
            Box b;
            for (int axis = 0; axis < 3; ++axis) {
                const int low = between(-1500, 1500) + (axis == 2 ? 1200 : 0);
                b[size_t(2 * axis)] = low;
                b[size_t(2 * axis + 1)] = low + between(0, 600);
            }
            scene.boxes.push_back(b);
            input << b[0] << " " << b[1] << " " << b[2] << " " << b[3] << " " << b[4] << " " << b[5] << "\n";
        }
        scenes.push_back(scene);
    }
    ScratchFolder scratch;
    scratch.write("scenes.txt", input.str());
    std::istringstream theirs(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/drawOrder.py") + " < " +
                                            shellQuoted(scratch.file("scenes.txt"))));
    int scenesWithCycles = 0;
    for (size_t n = 0; n < scenes.size(); ++n) {
        const Scene& scene = scenes[n];
        std::vector<int> expected(scene.boxes.size(), -1);
        for (int& entry : expected)
            ASSERT_TRUE(theirs >> entry) << "scene " << n;
        std::string word;
        int cycles = -1;
        ASSERT_TRUE(theirs >> word >> cycles);
        scenesWithCycles += cycles > 0;

        placeCamera(scene.camera.x, scene.camera.y, scene.camera.z);
        placeBoxes(scene.boxes);
        lastOrderLogTick = 0;
        gameTimer = int32_t(100000 + n * 1000);
        const std::string log = captureLog([] { sortDrawList(); });
        EXPECT_EQ(drawnBoxes(), expected) << "scene " << n << ", " << scene.boxes.size() << " entries";
        EXPECT_EQ(countOf(log, "[ORDER] contradiction"), cycles > 0 ? 1 : 0) << "scene " << n;
    }
    // The scenes hold both orders without contradiction and orders round cycles.
    EXPECT_GT(scenesWithCycles, 0);
    EXPECT_LT(scenesWithCycles, int(scenes.size()));
    gameTimer = 0;
}

} // namespace
