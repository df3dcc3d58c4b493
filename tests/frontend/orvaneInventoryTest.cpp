// The fifth game's inventory screen: the actions an object offers, its turn, and what the player's
// keys and clicks do, with the found life's run recorded by a fake.
#include "orvaneKit.h"

#include "support/logCapture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvaneKit;

namespace {

class OrvaneInventoryTest : public OrvaneTest {
protected:
    void SetUp() override {
        OrvaneTest::SetUp();
        entries[5] = backgroundEntry(50);
        for (const OrvaneInventoryAction& row : orvaneInventoryActions) {
            entries[row.available] = solidPicture(10, 10, uint8_t(150 + row.bit));
            entries[row.highlighted] = solidPicture(10, 10, uint8_t(170 + row.bit));
            entries[row.unavailable] = solidPicture(10, 10, 190);
        }
        entries[40] = solidPicture(12, 12, 200);
        entries[41] = solidPicture(12, 12, 201);
        writeOrvaneResources(60);
        keptObjects = worldObjects;
        worldObjects.assign(4, WorldObject{});
        for (size_t i = 0; i < worldObjects.size(); ++i) {
            worldObjects[i].foundBody = -1;
            worldObjects[i].foundName = 0;
        }
        currentInventory = 0;
    }
    void TearDown() override {
        worldObjects = keptObjects;
        inventoryCounts[0] = 0;
        OrvaneTest::TearDown();
    }
    void holdObjects(const std::vector<int16_t>& objects) {
        inventoryCounts[0] = int16_t(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            inventories[0][i] = objects[i];
    }
    std::vector<WorldObject> keptObjects;
};

} // namespace

// An object offers the set bits 0 to 10 of its found flags, the six lowest when more are set; bits 5
// and 7, which have no button, count as the others do.
TEST_F(OrvaneInventoryTest, AnObjectOffersItsSixLowestActionBits) {
    const struct {
        int16_t flags;
        std::vector<int> actions;
    } cases[] = {
        {0x7FF, {0, 1, 2, 3, 4, 5}},
        {0x75F, {0, 1, 2, 3, 4, 6}},
        {0x0A0, {5, 7}},
        {0x7A0, {5, 7, 8, 9, 10}},
        {0x600, {9, 10}},
        {int16_t(0xF800), {}},
        {0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvaneObjectActions(c.flags), c.actions) << std::hex << c.flags;
}

// Actions without a button are not drawn and cannot be clicked, but the keys select and choose them.
TEST_F(OrvaneInventoryTest, ActionsWithoutAButtonAreChosenWithTheKeys) {
    worldObjects[2].foundFlag = 0x0A0; // bits 5 and 7
    holdObjects({2});
    const struct {
        const char* name;
        Inputs inputs;
        int32_t action;
    } cases[] = {
        {"the first", repeat(nothing(), 2) + press(kEnter) + settle(), 1 << 5},
        {"the second", repeat(nothing(), 2) + press(0, kDown) + press(kEnter) + settle(), 1 << 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls = {};
        play(c.inputs, [] {
            runOrvaneInventory();
            return 0;
        });
        EXPECT_EQ(calls.actions, (std::vector<std::pair<int, int32_t>>{{2, c.action}}));
        EXPECT_FALSE(ranOutOfInput);
    }
}

TEST_F(OrvaneInventoryTest, TheObjectTurnsEightUnitsATickAndAtMost120AFrame) {
    EXPECT_EQ(turnInventoryObject(0, 1), 1016);
    EXPECT_EQ(turnInventoryObject(0, 15), 904);
    EXPECT_EQ(turnInventoryObject(0, 200), 904);
    EXPECT_EQ(turnInventoryObject(500, 0), 500);
}

// A click on an action's picture runs the object's found life with that action at once.
TEST_F(OrvaneInventoryTest, AMouseChosenActionRunsTheFoundLife) {
    worldObjects[2].foundFlag = 0x014; // bits 2 and 4
    holdObjects({2});
    LogCapture log;
    play(repeat(nothing(), 3) + Inputs{mouseButton(256, 66, true, true)} + repeat(mouseButton(256, 66, false, true), 3), [] {
        runOrvaneInventory();
        return 0;
    });
    EXPECT_EQ(calls.actions, (std::vector<std::pair<int, int32_t>>{{2, 1 << 4}}));
    EXPECT_NE(log.text().find("[MAIN] Orvane inventory: action chosen"), std::string::npos);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
}

// With one object the arrows are not drawn, a click where they would be does nothing, and left and
// right keep the object; keys choose the selected action.
TEST_F(OrvaneInventoryTest, OneObjectHidesTheArrows) {
    worldObjects[1].foundFlag = 0x003;
    holdObjects({1});
    play(repeat(nothing(), 2) + Inputs{mouseButton(208, 160, true, true), mouseButton(208, 160, false, false)} +
             press(0, kRight) + press(0, kDown) + press(kEnter) + settle(),
         [] {
             runOrvaneInventory();
             return 0;
         });
    EXPECT_EQ(calls.actions, (std::vector<std::pair<int, int32_t>>{{1, 1 << 1}}));
    EXPECT_EQ(auxScreenBuffer[160 * 320 + 208], backgroundEntry(50)[160 * 320 + 208]) << "no arrow drawn";
}

TEST_F(OrvaneInventoryTest, ArrowsAndKeysStepThroughTheObjects) {
    worldObjects[1].foundFlag = 0x001;
    worldObjects[3].foundFlag = 0x008;
    holdObjects({1, 3});
    play(repeat(nothing(), 2) + Inputs{mouseButton(208, 160, true, true), mouseButton(208, 160, false, false)} + press(kEnter) +
             settle(),
         [] {
             runOrvaneInventory();
             return 0;
         });
    EXPECT_EQ(calls.actions, (std::vector<std::pair<int, int32_t>>{{3, 1 << 3}}));

    calls = {};
    LogCapture log;
    play(repeat(nothing(), 2) + press(0, kLeft) + press(0, kLeft) + press(kEsc) + settle(), [] {
        runOrvaneInventory();
        return 0;
    });
    EXPECT_TRUE(calls.actions.empty());
    EXPECT_NE(log.text().find("[MAIN] Orvane inventory: closed"), std::string::npos);
}

TEST_F(OrvaneInventoryTest, AnObjectWithoutActionsClosesOnConfirm) {
    holdObjects({0});
    shakeAmplitude = 3;
    LM_WATER = 2;
    play(repeat(nothing(), 2) + press(kEnter) + settle(), [] {
        runOrvaneInventory();
        return 0;
    });
    EXPECT_TRUE(calls.actions.empty());
    EXPECT_EQ(shakeAmplitude, 3);
    EXPECT_EQ(LM_WATER, 2);
    EXPECT_EQ(needCameraRefresh, 1);
    shakeAmplitude = 0;
    LM_WATER = 0;
    stopShake();
}

// The screen covers the game's picture: while it shows, the game counts a menu screen as open (the
// camera picture's sharper replacement is not drawn through it), and no longer once it is closed.
TEST_F(OrvaneInventoryTest, TheGameCountsItsScreenOpenWhileItShows) {
    holdObjects({1});
    playCoveringTheGame(repeat(nothing(), 2) + press(kEsc) + settle(), [] {
        runOrvaneInventory();
        return 0;
    });
}
