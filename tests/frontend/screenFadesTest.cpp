// Palette fades frame by frame with a test clock: the levels each frame shows, the game clock
// frozen meanwhile, and speeds that would never end.
#include "frontend/frontend.h"

#include "platform/platform.h"
#include "render/render.h"

#include "support/logCapture.h"
#include "support/mainSide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

std::vector<int> shownLevels; // the palette level of each frame as it closes

void noteShownLevel() { shownLevels.push_back(int(std::lround(paletteFadeLevel * 256.0f))); }

std::vector<int> levelsFrom(int first, int step, int last) {
    std::vector<int> levels;
    for (int level = first; step > 0 ? level <= last : level >= last; level += step)
        levels.push_back(level);
    return levels;
}

std::vector<int> operator+(std::vector<int> levels, const std::vector<int>& more) {
    levels.insert(levels.end(), more.begin(), more.end());
    return levels;
}

// A fade, and the palette level of each frame from its first one to the one open when it returns.
// A fade in draws its last level and then the full palette into the same frame: the frame shows 256.
struct FadeCase {
    const char* name;
    bool in;
    int speed;
    int ticksPerFrame;
    std::vector<int> shown;
};

class ScreenFades : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(hasScreenEffects());
        restartFrameHandOver();
        drawFrameHook = frameClosingWith<noteShownLevel>;
        shownLevels.clear();
        for (int i = 0; i < 768; ++i)
            currentPalette[i] = uint8_t(i);
    }
    void TearDown() override {
        drawFrameHook = nullptr;
        paletteFadeLevel = 1.0f;
    }
};

TEST_F(ScreenFades, PaletteLevelsFrameByFrame) {
    const std::vector<FadeCase> cases = {
        {"in at 16, one tick a frame", true, 16, 1, levelsFrom(0, 16, 224) + std::vector<int>{256}},
        {"out at 16, one tick a frame: 17 levels", false, 16, 1, levelsFrom(256, -16, 0)},
        {"in at 32, two ticks a frame", true, 32, 2, {0, 64, 128, 256}},
        {"out at 7 ends black after its last step above it", false, 7, 1, levelsFrom(256, -7, 4) + std::vector<int>{0}},
        {"out at 64, 15 ticks a frame: from full straight to black", false, 64, 15, {256, 0}},
        {"a speed below 1 counts as 1", true, -5, 15, levelsFrom(0, 15, 240) + std::vector<int>{256}},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        restartFrameHandOver();
        setGameClock(500);
        shownLevels.clear();
        PlayerSide player(uint64_t(c.ticksPerFrame) * tickPeriodNs, std::vector<std::function<void()>>(60, [] {}));
        beginGameFrame();
        paletteFadeLevel = 0.5f; // the frame before the fade shows 128
        if (c.in)
            fadeInScreen(c.speed, 0);
        else
            fadeOutScreen(c.speed, 0);
        EXPECT_FALSE(player.askedToQuit());
        player.finish();
        EXPECT_EQ(shownLevels, std::vector<int>{128} + c.shown) << "the frame before the fade shows 128";
        EXPECT_EQ(gameTimer, 500) << "the fade's frames cost no game time";
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
    }
}

TEST_F(ScreenFades, AFadeThatGetsNoTicksEndsWhenTheProgramQuits) {
    PlayerSide player(0, std::vector<std::function<void()>>(5, [] {})); // no time passes at all
    beginGameFrame();
    fadeOutScreen(16, 0);
    EXPECT_TRUE(player.askedToQuit());
    player.finish();
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
}

TEST(ScreenShakeAndFades, PaletteFadeOutLogsNothing) {
    restartFrameHandOver();
    PlayerSide player(15 * tickPeriodNs, std::vector<std::function<void()>>(60, [] {}));
    beginGameFrame();
    const std::string log = captureLog([] { fadeOutScreen(64, 0); });
    player.finish();
    EXPECT_EQ(countOf(log, "[FADE]"), 0);
}

} // namespace
