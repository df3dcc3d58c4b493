// The third game's map: where its arrow stands, how it blinks and how long the map stays, frame by
// frame on the test's clock (15 ticks a frame), and a map entry it cannot use.
#include "menuKit.h"

#include "support/logCapture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace menuKit;

namespace {

constexpr int kMapKey = 15;

class MapScreen : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        useGame(VELD3);
        std::vector<uint8_t> map(64768);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint8_t(i < 64000 ? 40 + i % 50 : (i - 64000) % 64);
        writeResources({{48, map}});
        std::fill(screenBuffer, screenBuffer + screenBytes, 0);
        observed.clear();
    }
    void TearDown() override {
        fullScreenPictureHook = nullptr;
        MenuTest::TearDown();
    }
    // An input that also notes whether the arrow at (x, y) stood in the screen after the last frame.
    Input watching(const Input& input, int x, int y) {
        return [=, this] {
            const bool tip = screenBuffer[(y - 12) * screenWidth + x] == 35;
            const bool wing = screenBuffer[(y - 14) * screenWidth + x - 3] == 37;
            observed.push_back(tip && wing);
            input();
        };
    }
    // The map opened on a floor and room while the player plays these inputs.
    std::string openMap(int floor, int room, const Inputs& inputs, int arrowX = 0, int arrowY = 0) {
        currentFloor = int16_t(floor);
        currentRoom = int16_t(room);
        Inputs watched;
        for (const Input& input : inputs)
            watched.push_back(arrowX ? watching(input, arrowX, arrowY) : input);
        LogCapture log;
        play(watched, [] {
            showMap();
            return 0;
        });
        return log.text();
    }
    std::vector<bool> observed;
};

TEST_F(MapScreen, ArrowPlacesByFloorAndRoom) {
    struct Case {
        int floor, room;
        bool found;
        int x, y;
    };
    const std::vector<Case> cases = {
        {0, 0, true, 207, 134}, {0, 15, true, 207, 134},  {0, 12, true, 183, 189}, {0, 2, false, 0, 0},
        {1, 37, true, 193, 75}, {2, 2, true, 220, 174},   {3, 3, true, 204, 61},   {3, 9, true, 156, 70},
        {3, 8, false, 0, 0},    {7, 0, true, 98, 122},    {9, 4, false, 0, 0},     {9, 10, true, 233, 105},
        {12, 12, false, 0, 0},  {12, 13, true, 279, 138}, {13, 5, true, 256, 75},  {14, 0, false, 0, 0},
        {-1, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(getMapArrowPlace(c.floor, c.room, x, y), c.found) << c.floor << " " << c.room;
        if (c.found) {
            EXPECT_EQ((std::pair{x, y}), (std::pair{c.x, c.y})) << c.floor << " " << c.room;
        }
    }
}

// With an arrow the map closes by itself after 600 ticks; the arrow shows while (ticks since the
// fade-in / 30) is even, first from the first frame.
TEST_F(MapScreen, TheArrowBlinksAndTheMapClosesAfterTenSeconds) {
    static std::vector<std::pair<std::string, int>> pictures;
    pictures.clear();
    fullScreenPictureHook = [](const char* pak, int entry) { pictures.push_back({pak, entry}); };
    needCameraRefresh = 0;
    menuScreenOpen = true; // the map over another screen leaves it counted open
    const std::string log = openMap(0, 1, repeat(hold(kMapKey), 2) + repeat(nothing(), 80), 187, 139);
    EXPECT_TRUE(menuScreenOpen);
    menuScreenOpen = false;
    EXPECT_FALSE(ranOutOfInput);
    EXPECT_EQ(countOf(log, "[MLOOP] Map opened: floor 0, room 1, with its arrow\n"), 1) << log;
    EXPECT_EQ(countOf(log, "[MLOOP] Map closed\n"), 1) << log;
    EXPECT_EQ(pictures, (std::vector<std::pair<std::string, int>>{{"OBR_RESS", 48}}));
    // What the frames after the fade-in show, from the first with the arrow to the last.
    std::vector<bool> expected;
    for (int ticks = 15; ticks < 600; ticks += 15)
        expected.push_back((ticks / 30) % 2 == 0);
    while (!expected.back())
        expected.pop_back();
    std::vector<bool> shown(observed);
    shown.erase(shown.begin(), std::find(shown.begin(), shown.end(), true));
    while (!shown.empty() && !shown.back())
        shown.pop_back();
    EXPECT_EQ(shown, expected);
    // The map's palette, made 8-bit, is the one in use; the game picks up after it.
    for (int c = 0; c < 768; ++c)
        ASSERT_EQ(currentPalette[c], (c % 64) * 255 / 63) << c;
    EXPECT_EQ(needCameraRefresh, 2);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    EXPECT_FALSE(menuScreenOpen);
    EXPECT_EQ(std::count(screenBuffer, screenBuffer + screenBytes, 0), screenBytes);
}

TEST_F(MapScreen, WithoutAnArrowItStaysUntilAKeyOrTheAction) {
    struct Case {
        const char* name;
        Inputs inputs;
        int minFrames;
    };
    const std::vector<Case> cases = {
        {"a key after more than ten seconds", repeat(hold(kMapKey), 2) + repeat(nothing(), 60) + press(kEnter) + settle(), 60},
        {"the action", repeat(hold(kMapKey), 2) + repeat(nothing(), 20) + press(0, 0, 1) + settle(), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string log = openMap(0, 2, c.inputs, 207, 134);
        EXPECT_FALSE(ranOutOfInput);
        EXPECT_GE(framesUsed, c.minFrames);
        EXPECT_EQ(countOf(log, "[MLOOP] Map opened: floor 0, room 2, no arrow there\n"), 1) << log;
        EXPECT_EQ(countOf(log, "[MLOOP] Map closed\n"), 1) << log;
        EXPECT_EQ(std::count(observed.begin(), observed.end(), true), 0);
    }
}

TEST_F(MapScreen, AKeyPressedDuringTheFadesClosesItRightAfter) {
    // The map key is let go, then Enter is held through both fades.
    openMap(0, 1, repeat(hold(kMapKey), 2) + Inputs{nothing()} + repeat(hold(kEnter), 12) + settle(), 187, 139);
    EXPECT_FALSE(ranOutOfInput);
    EXPECT_EQ(std::count(observed.begin(), observed.end(), true), 0);
    EXPECT_LE(framesUsed, 20);
}

TEST_F(MapScreen, AShortOrMissingMapIsNotShown) {
    // An archive that ends before entry 48 reads a slot beyond its table as the entry, which loads
    // as an empty buffer: too short as well. Only a header stating more bytes than the file leaves
    // no entry at all.
    enum class Damage { Short, PastTheEnd, SizeBeyondTheFile };
    struct Case {
        const char* name;
        Damage damage;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"short", Damage::Short, "[MLOOP] Map not shown: entry 48 of OBR_RESS is too short"},
        {"past the archive's end", Damage::PastTheEnd, "[MLOOP] Map not shown: entry 48 of OBR_RESS is too short"},
        {"size beyond the file", Damage::SizeBeyondTheFile, "[MLOOP] Map not shown: entry 48 of OBR_RESS is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.damage == Damage::Short) {
            writeResources({{48, std::vector<uint8_t>(64767, 7)}});
        } else if (c.damage == Damage::PastTheEnd) {
            writeResources({}, 48);
        } else {
            writeResourcesWithOversizedEntry(48);
        }
        const std::string log = openMap(0, 1, repeat(nothing(), 10));
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(countOf(log, "[MLOOP] Map closed"), 0);
        EXPECT_EQ(framesUsed, 1); // the frame the test began with: none was waited for
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
    }
}

} // namespace
