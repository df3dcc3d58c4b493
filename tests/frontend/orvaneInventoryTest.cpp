// The fifth game's inventory screen: the actions an object offers, its turn, and what the player's
// keys and clicks do, with the found life's run recorded by a fake.
#include "orvaneKit.h"

#include "support/logCapture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST_F(OrvaneInventoryTest, SevenActionBitsOfferTheSixLowest) {
    EXPECT_EQ(orvaneObjectActions(0x75F), (std::vector<int>{0, 1, 2, 3, 4, 6}));
    EXPECT_EQ(orvaneObjectActions(0x600), (std::vector<int>{9, 10}));
    EXPECT_TRUE(orvaneObjectActions(0x0A0).empty()) << "bits 5 and 7 have no button";
    EXPECT_TRUE(orvaneObjectActions(0).empty());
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
    static std::vector<bool> openAtUpload;
    openAtUpload.clear();
    backgroundCopyHook = [](const uint8_t*) { openAtUpload.push_back(menuScreenOpen); };
    menuScreenOpen = false;
    play(repeat(nothing(), 2) + press(kEsc) + settle(), [] {
        runOrvaneInventory();
        return 0;
    });
    backgroundCopyHook = nullptr;
    ASSERT_FALSE(openAtUpload.empty());
    EXPECT_EQ(std::count(openAtUpload.begin(), openAtUpload.end(), false), 0);
    EXPECT_FALSE(menuScreenOpen);
}
