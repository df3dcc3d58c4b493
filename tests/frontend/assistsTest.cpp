// Controller assists: rumble for the player's hits and deaths, the infinite-life cheat of each
// game, and the modern stick's choice of direction (against an independent python3 reading).
#include "frontend/assists.h"
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "virtualPad.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class Assists : public ::testing::Test {
protected:
    void SetUp() override {
        savedVars = vars; // the game data's own buffer comes back in TearDown
        savedVarsSize = varsSize;
        vars = variables;
        varsSize = int32_t(sizeof variables);
        std::fill(std::begin(variables), std::end(variables), int16_t(0));
        CVars = {0, 0, 30};
        cameraTargetActor = 0;
        gameTimer = 1000;
        options.cheatsEnabled = options.infiniteLife = true;
        getControllerSettings() = ControllerSettings{};
        resetState();
    }
    void TearDown() override {
        vars = savedVars;
        varsSize = savedVarsSize;
        CVars.clear();
        cameraTargetActor = -1;
        options.cheatsEnabled = options.infiniteLife = false;
        resetState();
        gameId = VELD1;
    }
    static void resetState() {
        resetLifeWatch();
        playerLifeWatch = {};
        infiniteLifeKept = 0;
        infiniteLifeDeathAccepted = false;
        infiniteLifeVar = nullptr;
        infiniteLifeValue = 0;
        modernStick = {};
        analogStick = {};
    }
    int16_t variables[64];
    int16_t* savedVars = nullptr;
    int32_t savedVarsSize = 0;
};

TEST_F(Assists, InfiniteLifeFollowsEachGamesRules) {
    // Each step: the life the game sets (or keep), whether a hit on the player comes first, ticks
    // that pass before it, and the life after applyInfiniteLife.
    constexpr int keep = -32768;
    struct Step {
        int16_t set;
        bool hit;
        int ticks;
        int16_t after;
    };
    struct Case {
        GameId game;
        int varIndex;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {VELD1,
         21,
         {{10, false, 0, 20}, // raised to the minimum at once
          {30, false, 0, 30},
          {12, false, 0, 30}, // a drop is undone
          {0, false, 0, 0},   // exactly 0 is a death: let through
          {keep, false, 0, 0},
          {-5, false, 0, -5}, // and stays accepted
          {40, false, 0, 40},
          {39, false, 0, 40}}},
        {PIMB, 6, {{25, false, 0, 25}, {-3, false, 0, 25}, {0, false, 0, 0}}},
        {VELD2,
         8,
         {{1000, false, 0, 1000},
          {1, false, 0, 1000}, // a drop of 999 is undone
          {0, false, 0, 0},    // a drop of 1000 is a death
          {1200, false, 0, 1200},
          {200, false, 0, 200}}},
        {ORVANE,
         30,
         {{100, false, 0, 100},
          {80, false, 0, 80},  // no hit: a scripted change stays
          {50, true, 0, 80},   // a hit's drop is undone
          {50, false, 61, 50}, // the hit is too old
          {90, false, 0, 90}}},
        {VELD3, 30, {{70, false, 0, 70}, {60, true, 10, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        resetState();
        gameId = c.game;
        for (const Step& s : c.steps) {
            gameTimer += s.ticks;
            if (s.hit)
                rumbleOnHit(0);
            if (s.set != keep)
                variables[c.varIndex] = s.set;
            watchPlayerLife();
            applyInfiniteLife();
            EXPECT_EQ(variables[c.varIndex], s.after) << "step " << (&s - c.steps.data());
        }
    }
}

TEST_F(Assists, WithTheCheatOffOrNoVariablesNothingChanges) {
    struct Case {
        GameId game;
        bool enabled, infinite;
        int cvars;
    };
    const Case cases[] = {{VELD1, false, true, 3}, {VELD1, true, false, 3}, {ORVANE, true, true, 2}};
    for (const Case& c : cases) {
        resetState();
        gameId = c.game;
        options.cheatsEnabled = c.enabled;
        options.infiniteLife = c.infinite;
        CVars.resize(size_t(c.cvars));
        const int index = c.game == VELD1 ? 21 : 30;
        variables[index] = 50;
        applyInfiniteLife();
        variables[index] = 10;
        applyInfiniteLife();
        EXPECT_EQ(variables[index], 10);
    }
    CVars = {0, 0, 64}; // beyond vars: no life variable
    gameId = ORVANE;
    EXPECT_EQ(getPlayerLifeVar(), nullptr);
    CVars = {0, 0, 63};
    EXPECT_EQ(getPlayerLifeVar(), &variables[63]);
    vars = nullptr;
    EXPECT_EQ(getPlayerLifeVar(), nullptr);
    gameId = GameId(7);
    vars = variables;
    EXPECT_EQ(getPlayerLifeVar(), nullptr);
}

TEST_F(Assists, AHitRumblesOnceAndADeathRumblesItsOwnWay) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    VirtualPad pad;
    closeController();
    openFirstController();
    ASSERT_NE(getOpenController(), nullptr);
    gameId = VELD1;
    variables[21] = 50;
    LogCapture log;
    watchPlayerLife(); // first look: no rumble
    rumbleOnHit(3);    // not the player
    rumbleOnHit(0);
    variables[21] = 40;
    watchPlayerLife(); // the hit rumbled already
    rumbleOnFire(0);
    gameTimer += 61;
    variables[21] = 30;
    watchPlayerLife(); // a drop long after the hit: its own rumble
    variables[21] = 0;
    watchPlayerLife();
    variables[21] = 30;
    watchPlayerLife(); // a rise: nothing
    resetLifeWatch();  // as after loading a save: the next drop is not felt
    variables[21] = 10;
    watchPlayerLife();
    EXPECT_EQ(countOf(log.text(), "[LIFE] Player's life: vars[21] = 50\n"), 1);
    const std::vector<std::pair<int, int>> expected = {{22937, 32767}, {13107, 29490}, {22937, 32767}, {49151, 39321}};
    ASSERT_EQ(pad.rumbles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pad.rumbles[i].low, expected[i].first) << i;
        EXPECT_EQ(pad.rumbles[i].high, expected[i].second) << i;
    }
    closeController();
}

// A camera looking down at the room from behind and above, and the player's actor in slot 0.
class ModernStickTest : public Assists {
protected:
    void SetUp() override {
        Assists::SetUp();
        orientCamera(100, 200, 0);
        placeCamera(0, -3000, -6000);
        setProjectionParameters(160, 100, 1500, 300, 300);
        Actor& a = actors[0];
        a = Actor{};
        a.worldObjectIndex = 0;
        a.trackMode = 1;
        a.roomX = 480;
        a.roomZ = 1000;
        a.stepX = 20;
    }
    void TearDown() override {
        actors[0] = Actor{};
        Assists::TearDown();
    }
    static std::string cameraLine() { return "100 200 0 0 -3000 -6000 160 100 1500 300 300"; }
};

TEST_F(ModernStickTest, TheChosenDirectionMatchesAnIndependentReading) {
    const std::vector<std::pair<float, float>> sticks = {{1, 0},        {0, 1},      {-1, 0},        {0, -1},      {0.7f, 0.7f},
                                                         {-0.3f, 0.9f}, {0.01f, -1}, {-0.6f, -0.5f}, {0.35f, 0.2f}};
    ScratchFolder folder;
    std::ostringstream input;
    input << cameraLine() << "\n500 0 1000\n";
    for (auto [x, y] : sticks)
        input << x << ' ' << y << '\n';
    folder.write("input.txt", input.str());
    const std::string output = commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/modernStick.py") + " " +
                                             shellQuoted(sourceDir() + "/ZembraSource/KorvLib/world/sinTableData.cpp") + " < " +
                                             shellQuoted(folder.file("input.txt")));
    std::istringstream peer(output);
    for (auto [x, y] : sticks) {
        int expected = -2;
        peer >> expected;
        int32_t direction = -1;
        ASSERT_TRUE(pickStickDirection(actors[0], x, y, &direction)) << x << "," << y;
        // The peer works in double precision: a neighbour of nearly the same score may win there.
        const int difference = ((direction - expected + 512) & 1023) - 512;
        EXPECT_LE(std::abs(difference), 1) << x << "," << y << ": " << direction << " vs " << expected;
    }
}

TEST_F(ModernStickTest, TheCharacterTurnsOnTheSpotThenWalksAndKeepsWalking) {
    updateModernStick(); // the stick at rest: the turn clock starts now
    analogStick = {true, 1.0f, 0.0f, 0};
    int32_t target = 0;
    ASSERT_TRUE(pickStickDirection(actors[0], 1.0f, 0.0f, &target));
    actors[0].beta = int16_t((target + 512) & 1023); // the target is behind
    currentActorIndex = 0;
    int turnedPasses = 0;
    for (;;) {
        frameJoyD = 0x40; // run stays
        updateModernStick();
        ++gameTimer;
        const int d = std::abs((((target - actors[0].beta) + 512) & 1023) - 512);
        if (d <= 128) {
            EXPECT_EQ(frameJoyD, 0x41) << "walks once within 128";
            break;
        }
        EXPECT_TRUE(frameJoyD == 0x44 || frameJoyD == 0x48) << int(frameJoyD);
        ASSERT_TRUE(turnPlayerTowardStick());
        ++turnedPasses;
        ASSERT_LT(turnedPasses, 100);
    }
    EXPECT_EQ(turnedPasses, (512 - 128 + 23) / 24); // 24 units a tick
    actors[0].beta = int16_t((target + 380) & 1023);
    updateModernStick();
    EXPECT_EQ(frameJoyD & 0x0F, 0x01); // walking: keeps walking up to 384 off
    actors[0].beta = int16_t((target + 390) & 1023);
    updateModernStick();
    EXPECT_NE(frameJoyD & 0x0F, 0x01);

    // A direction held by a key or the D-pad, or the action button, hands over to the ordinary controls.
    analogStick.directionBits = 1;
    frameJoyD = 0x02;
    updateModernStick();
    EXPECT_EQ(frameJoyD, 0x02);
    EXPECT_FALSE(turnPlayerTowardStick());
    analogStick.directionBits = 0;
    frameClick = 1;
    updateModernStick();
    EXPECT_FALSE(modernStick.applied);
    frameClick = 0;
}

} // namespace
