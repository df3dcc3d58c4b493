// The screen shake: what scripts may set, and the offsets of a few frames against python3's
// reading of the C library's rand() with the same seed.
#include "frontend/frontend.h"

#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

class ScreenShake : public ::testing::Test {
protected:
    void SetUp() override { stopShake(); }
    void TearDown() override { stopShake(); }
};

// The offsets python3 expects, per case `frames` frames (x then y) at its strength with rand()
// seeded with its seed; one run for all cases.
std::vector<std::vector<double>> pythonOffsets(const std::vector<std::pair<unsigned, int>>& cases, int frames) {
    std::ostringstream script;
    script << "import ctypes, ctypes.util\n"
           << "c = ctypes.CDLL(ctypes.util.find_library('c'))\n";
    for (const auto& [seed, strength] : cases)
        script << "c.srand(" << seed << ")\n"
               << "print(*[((c.rand() % 200) - 100) / 100 * " << strength << " * 2 for _ in range(" << 2 * frames << ")])\n";
    std::istringstream lines(commandOutput("python3 -c \"" + script.str() + "\""));
    std::vector<std::vector<double>> values;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        values.emplace_back();
        for (double v; in >> v;)
            values.back().push_back(v);
    }
    return values;
}

TEST_F(ScreenShake, OffsetsOfSeveralFramesFollowRand) {
    const std::vector<std::pair<unsigned, int>> cases = {{1, 1}, {77, 3}, {4242, 12}}; // seed, strength
    const std::vector<std::vector<double>> expected = pythonOffsets(cases, 5);
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto [seed, strength] = cases[i];
        SCOPED_TRACE(strength);
        ASSERT_EQ(expected[i].size(), 10u);
        setShakeAmplitude(strength);
        std::srand(seed);
        for (size_t frame = 0; frame < 5; ++frame) {
            updateShake();
            EXPECT_NEAR(shakeOffsetX, expected[i][2 * frame], 1e-4);
            EXPECT_NEAR(shakeOffsetY, expected[i][2 * frame + 1], 1e-4);
            EXPECT_GE(shakeOffsetX, -2.0f * float(strength));
            EXPECT_LT(shakeOffsetX, 2.0f * float(strength));
        }
    }
}

TEST_F(ScreenShake, OnlyStopShakeStopsIt) {
    setShakeAmplitude(4);
    setShakeAmplitude(0); // ignored
    setShakeAmplitude(-3);
    EXPECT_EQ(shakeAmplitude, 4);
    EXPECT_EQ(shakeStrength, 4);
    std::srand(9);
    updateShake();
    EXPECT_TRUE(shakeOffsetX != 0.0f || shakeOffsetY != 0.0f);
    resetShakeOffsets();
    EXPECT_EQ(shakeOffsetX, 0.0f);
    EXPECT_EQ(shakeOffsetY, 0.0f);
    EXPECT_EQ(shakeAmplitude, 4) << "resetting the offsets keeps the shake";
    stopShake();
    updateShake();
    EXPECT_EQ(shakeAmplitude, 0);
    EXPECT_EQ(shakeStrength, 0);
    EXPECT_EQ(shakeOffsetX, 0.0f);
    EXPECT_EQ(shakeOffsetY, 0.0f);
}

} // namespace
