// Collision boxes from a body's bounds: the plain builders, the turned box against python3's
// floating-point rotation, the posed box and the first game's hard clip.
#include "worldFixture.h"
#include "world/world.h"
#include "world/floor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"
#include "support/missingTools.h"

#include <sstream>

namespace {

// The bounds go in pairs in the order x, y, z and are narrowed to 16 bits. They are neither sorted
// nor checked, so a caller can also build a box with both x bounds negative.
Body bodyWithBox(int x1, int x2, int y1, int y2, int z1, int z2) {
    Body body;
    const int16_t box[6] = {int16_t(x1), int16_t(x2), int16_t(y1), int16_t(y2), int16_t(z1), int16_t(z2)};
    std::copy(box, box + 6, body.box);
    return body;
}

// The box around the eight turned corners, in floating point: about z by gamma, then y by beta,
// then x by alpha, as the engine turns points.
const char* kPythonRotation = R"(
import math, sys
def turn(p, a, b, c):
    t = lambda n: 2 * math.pi * n / 1024
    x, y, z = p
    y1 = x * math.sin(t(c)) + y * math.cos(t(c)); x1 = x * math.cos(t(c)) - y * math.sin(t(c))
    xo = x1 * math.cos(t(b)) - z * math.sin(t(b)); z1 = x1 * math.sin(t(b)) + z * math.cos(t(b))
    zo = z1 * math.cos(t(a)) + y1 * math.sin(t(a)); yo = y1 * math.cos(t(a)) - z1 * math.sin(t(a))
    return xo, yo, zo
for line in sys.stdin:
    v = list(map(int, line.split()))
    box, (a, b, c) = v[:6], v[6:]
    pts = [turn((x, y, z), a, b, c) for x in box[0:2] for y in box[2:4] for z in box[4:6]]
    print(" ".join("%.3f %.3f" % (min(p[k] for p in pts), max(p[k] for p in pts)) for k in range(3)))
)";

// Each turn keeps its products to even numbers (shift by 15, lowest bit cleared), losing up to 2
// units, and every coordinate passes two turns: the first turn's loss, turned again, adds to the
// second's.
constexpr double kFixedPointSlack = 2.0 * 1.4143 + 2.0 + 0.2;

} // namespace

TEST(CollisionBoxes, PlainBuilders) {
    ZV zv;
    // The widths are 120 in x and 60 in z. The larger one sets both axes, so the box reaches 120 /
    // 2 = 60 to each side of the origin, while y keeps the body's own bounds.
    getMaxZv(bodyWithBox(-50, 70, -100, 0, -30, 30), zv);
    EXPECT_EQ(zv.x1, -60);
    EXPECT_EQ(zv.x2, 60);
    EXPECT_EQ(zv.z1, -60);
    EXPECT_EQ(zv.y1, -100);
    // Here the expected half side is half of x2 and not half of the width of 121: 101 / 2 = 50.
    // Below, -7 / 2 = -3 makes x2 negative and x1 = 3, and the bounds are left in that inverted
    // order.
    getCarreZv(bodyWithBox(-20, 101, -5, 0, -40, 0), zv);
    EXPECT_EQ(zv.x1, -50);
    EXPECT_EQ(zv.z2, 50);
    getMaxZv(bodyWithBox(-3, 0, 0, 0, 0, 0), zv); // odd widths truncate toward zero
    EXPECT_EQ(zv.x2, 1);
    getCarreZv(bodyWithBox(-20, -7, 0, 0, 0, 0), zv);
    EXPECT_EQ(zv.x2, -3);
    EXPECT_EQ(zv.x1, 3);
    const Body plain = bodyWithBox(-11, 12, -13, 14, -15, 16);
    ZV normal, turned;
    getNormalZv(plain, normal);
    // With all three angles zero, even odd bounds must come back exactly, although a real turn may
    // lose a few units.
    getRotZv(plain, turned, 0, 0, 0);
    EXPECT_EQ(std::make_tuple(turned.x1, turned.x2, turned.y1, turned.y2, turned.z1, turned.z2),
              std::make_tuple(normal.x1, normal.x2, normal.y1, normal.y2, normal.z1, normal.z2));
    // The default box depends on the global gameId, so the game is switched between the two calls.
    gameId = VELD1;
    getDefaultZv(zv);
    EXPECT_EQ(zv.y1, -2000);
    gameId = ORVANE;
    getDefaultZv(zv);
    EXPECT_EQ(zv.y1, 0);
    EXPECT_EQ(zv.x2, 0);
}

TEST(CollisionBoxes, TurnedBoxAgreesWithFloatingPointRotation) {
    if (!haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "python3 missing";
    // Each row holds six bounds and then alpha, beta and gamma, with 1024 units to a full turn.
    // The first row is thus a quarter turn about y, and the third turns about all three axes.
    const int cases[][9] = {
        {-100, 100, -2000, 0, -50, 50, 0, 256, 0},    {-100, 300, -500, 10, -80, 40, 0, 100, 0},
        {-30, 60, -900, -100, -70, 20, 40, 300, 700}, {-400, 400, -400, 400, -400, 400, 900, 13, 511},
        {0, 250, -1200, 0, 0, 90, 128, 0, 0},         {-1000, 500, -20, 20, -300, 800, 0, 0, 200},
    };
    ScratchFolder folder;
    std::ostringstream input;
    for (const auto& c : cases) {
        for (int v : c)
            input << v << " ";
        input << "\n";
    }
    folder.write("cases.txt", input.str());
    folder.write("rotate.py", std::string(kPythonRotation));
    // One python run answers all the cases. Its lines come in the order of the input, each with
    // the lowest and highest x, y and z, so the loop below must walk the cases in the same order.
    std::istringstream expected(
        commandOutput("python3 " + shellQuoted(folder.file("rotate.py")) + " < " + shellQuoted(folder.file("cases.txt"))));
    for (const auto& c : cases) {
        double want[6];
        // A missing number stops the test here, before an unset value could be compared.
        for (double& w : want)
            ASSERT_TRUE(expected >> w);
        ZV zv;
        getRotZv(bodyWithBox(c[0], c[1], c[2], c[3], c[4], c[5]), zv, c[6], c[7], c[8]);
        const int32_t got[6] = {zv.x1, zv.x2, zv.y1, zv.y2, zv.z1, zv.z2};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(got[k], want[k], kFixedPointSlack)
                << "case angles " << c[6] << " " << c[7] << " " << c[8] << " value " << k;
    }
}

TEST(CollisionBoxes, RealBoxFromThePosedPoints) {
    WorldFolder world(VELD2);
    // The stored box is only 1 unit to each side, while the points reach from -20 to 90 in x. The
    // expected bounds can therefore come only from the points.
    useBodies(world, {bodyEntry({-1, 1, -1, 1, -1, 1}, {{90, -5, 3}, {-20, -300, 7}, {10, 0, -40}})});
    Actor& a = placeTestActor(0, 0, 0, 1000, -10, 50, ZV{});
    a.body = 0;
    computeRealZv(a);
    EXPECT_EQ(a.realZv, 1);
    EXPECT_EQ(a.zv.x2, 1000 + 90); // the first point has the largest x
    EXPECT_EQ(a.zv.x1, 1000 - 20);
    EXPECT_EQ(a.zv.y1, -10 - 300);
    EXPECT_EQ(a.zv.z1, 50 - 40);
    // Without a body no point narrows the box, so it keeps its inverted starting bounds of 32000
    // and -32000, moved by the actor's x of 1000.
    a.body = -1;
    computeRealZv(a);
    EXPECT_EQ(a.zv.x1, 32000 + 1000);
    EXPECT_EQ(a.zv.x2, -32000 + 1000);
}

TEST(CollisionBoxes, HardClipOfTheFirstGamesRooms) {
    WorldFolder world(VELD1);
    WorldDataSpec spec;
    FixtureFloor floor;
    FixtureRoom withBoxes, empty;
    // The actor stands at 50, -50, 50, inside the second box and far from the first, so the clip
    // must take its x bounds of 0 and 100.
    withBoxes.hard = {{-500, -400, -100, 0, 0, 100, 0, 0}, {0, 100, -100, 0, 0, 100, 1, 0}};
    floor.rooms = {withBoxes, empty};
    floor.cameras = {FixtureCamera{}};
    spec.floors.push_back(floor);
    writeWorldData(spec, world.path());
    captureLog([] { loadFloor(0); });
    Actor& a = placeTestActor(0, 0, 0, 50, -50, 50, ZV{-10, 10, -10, 10, -10, 10});
    currentActor = &a;
    getHardClip();
    EXPECT_EQ(hardClip.x1, 0);
    EXPECT_EQ(hardClip.x2, 100);
    // Room 1 exists but has no hard boxes, and room 9 does not exist. Both must give the inverted
    // bounds, not the clip left over from the call before.
    a.room = 1;
    getHardClip();
    EXPECT_EQ(hardClip.x1, 32000);
    EXPECT_EQ(hardClip.x2, -32000);
    a.room = 9;
    getHardClip();
    EXPECT_EQ(hardClip.x1, 32000);
}
