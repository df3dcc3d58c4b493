// The turn of a point by an engine angle, against python3's reading of the same rule over a sine
// table built from its definition (sines truncated toward zero, entry 0 holding 4), with the games'
// 32-bit products.
#include "world/world.h"

#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Turn {
    int angle, x, z;
};

TEST(RotatePoint, MatchesTheRuleOverTheGamesSineTable) {
    const std::vector<Turn> turns = {
        {0, 123456, -654321}, // angle 0: handed back as they are, the table unused
        {256, 1000, 0},       {512, 100, 200},      {768, -250, 40}, {1024, 1000, 1000},  // 1024: sine entry 0 (4)
        {-256, 300, -700},    {100, 32767, -32768}, {2047, 5, -3},   {333, 70000, 90000}, // products past 32 bits wrap
    };
    std::ostringstream script;
    script << "import math\n"
           << "t = [4] + [int(32767 * math.sin(2 * math.pi * i / 1024)) for i in range(1, 1024)]\n"
           << "w = lambda v: ((v + 2**31) % 2**32) - 2**31\n"
           << "hi = lambda v: w(v) & ~0xFFFF\n"
           << "def turn(a, x, z):\n"
           << "    if a == 0: return z, x\n"
           << "    s, c = t[a % 1024], t[(a + 256) % 1024]\n"
           << "    return w(hi(2 * z * c) + w(2 * x * s)) >> 16, w(hi(2 * x * c) - hi(2 * z * s)) >> 16\n";
    for (const Turn& t : turns)
        script << "print(*turn(" << t.angle << ", " << t.x << ", " << t.z << "))\n";
    ScratchFolder scratch;
    scratch.write("turns.py", script.str());
    std::istringstream expected(commandOutput("python3 " + shellQuoted(scratch.file("turns.py"))));
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.angle);
        int32_t wantZ = 0, wantX = 0;
        ASSERT_TRUE(expected >> wantZ >> wantX);
        int32_t z = -1, x = -1;
        rotatePoint(t.angle, t.x, t.z, &z, &x);
        EXPECT_EQ(z, wantZ);
        EXPECT_EQ(x, wantX);
    }
}

} // namespace
