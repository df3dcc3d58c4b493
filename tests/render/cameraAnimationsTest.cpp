// The camera's 2D animations: loading, starting, the frame advance and their places in the draw
// list; and the hybrid actors' frame step.
#include "data/data.h"
#include "platform/platform.h"
#include "render/cameraAnimations.h"
#include "render/render.h"
#include "support/spriteAnimationWriter.h"
#include "support/dataFolder.h"
#include "support/logCapture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace spriteKit;

namespace {

SpriteSequence sequenceOf(std::initializer_list<uint16_t> durations) {
    SpriteSequence sequence;
    int16_t frame = 0;
    for (uint16_t d : durations)
        sequence.frames.push_back({frame++, d, {0, 0}});
    return sequence;
}

Rect rect(int x1, int z1, int x2, int z2) {
    Rect r;
    r.x1 = int16_t(x1), r.z1 = int16_t(z1), r.x2 = int16_t(x2), r.z2 = int16_t(z2);
    return r;
}

class CameraAnimationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFileLayerForTests();
        saved = {gameId, gameTimer, currentFloor, currentRoom, currentCamera};
        gameId = VELD2;
        gameTimer = 1000;
        currentFloor = 3;
        currentRoom = 1;
        floorCameras.assign(1, FloorCamera{});
        RoomView other, seen;
        other.room = 4;
        seen.room = 1;
        floorCameras[0].roomViews = {other, seen};
        roomCameras = {&floorCameras[0]};
        currentCamera = 0;
        for (Actor& a : actors)
            a = Actor{};
        clearCameraAnimations();
        cameraSpriteAnimation = std::make_unique<SpriteAnimation>();
        cameraSpriteAnimation->sequences = {sequenceOf({5, 7}), sequenceOf({3}), SpriteSequence{}};
    }
    void TearDown() override {
        clearCameraAnimations();
        cameraSpriteAnimation.reset();
        cameraSpriteAnimation640.reset();
        floorCameras.clear();
        roomCameras.clear();
        visibleActorCount = 0;
        gameId = saved.game;
        setGameClock(saved.timer);
        currentFloor = saved.floor;
        currentRoom = saved.room;
        currentCamera = saved.camera;
        listHyb.reset();
        resetFileLayerForTests();
    }
    std::vector<std::vector<Rect>>& zones() { return floorCameras[0].roomViews[1].animZones; }
    // An actor of the current room (or another) whose box, in tens, is x1..x2 by z1..z2.
    void place(int slot, int room, int x1, int z1, int x2, int z2) {
        actors[slot].worldObjectIndex = int16_t(slot);
        actors[slot].room = int16_t(room);
        actors[slot].zv = ZV{x1 * 10, x2 * 10, 0, 0, z1 * 10, z2 * 10};
    }
    void setList(std::initializer_list<int32_t> slots) {
        std::copy(slots.begin(), slots.end(), visibleActors);
        visibleActorCount = int32_t(slots.size());
    }
    std::vector<int32_t> list() const {
        return std::vector<int32_t>(visibleActors, visibleActors + visibleActorCount + cameraAnimationCount);
    }
    struct Saved {
        GameId game;
        int32_t timer;
        int16_t floor, room, camera;
    } saved{};
};

TEST_F(CameraAnimationsTest, StartsOnlySequencesWithFramesAndAtMostTwenty) {
    const std::string log = captureLog([] {
        startCameraAnimation(1);
        startCameraAnimation(2); // no frames
        startCameraAnimation(9); // not in the file
    });
    EXPECT_EQ(cameraAnimationCount, 1);
    EXPECT_EQ(cameraAnimationStates[0].sequence, &cameraSpriteAnimation->sequences[1]);
    EXPECT_EQ(cameraAnimationStates[0].startTick, 1000);
    EXPECT_EQ(countOf(log, "[ANIM] 2D animation 2 is not in this camera's ANIM file (3), not shown"), 1) << log;
    EXPECT_EQ(countOf(log, "[ANIM] 2D animation 9 is not in this camera's ANIM file (3), not shown"), 1) << log;
    for (int i = 0; i < 25; ++i)
        startCameraAnimation(0);
    EXPECT_EQ(cameraAnimationCount, 20);
    cameraSpriteAnimation.reset();
    clearCameraAnimations();
    startCameraAnimation(0);
    EXPECT_EQ(cameraAnimationCount, 0);
}

// Each animation goes right after the last listed actor of the current room standing in one of its
// zones (in front of it), or first when none does; the frames advance by their durations.
TEST_F(CameraAnimationsTest, PlacedInFrontOfTheNearestActorInItsZonesAndAdvanced) {
    zones() = {{rect(0, 0, 5, 5), rect(10, 10, 20, 20)}, {rect(100, 100, 110, 110)}, {rect(10, 10, 20, 20)}};
    place(3, 1, 0, 0, 2, 2);     // in zone 0 of animation 0
    place(5, 1, 11, 11, 19, 19); // in the second zone of animation 0 and in animation 2's
    place(7, 4, 11, 11, 19, 19); // the same box, but in another room
    place(8, 1, 9, 11, 19, 19);  // reaches out of the zones
    setList({3, 5, 7, 8});
    startCameraAnimation(0);
    startCameraAnimation(1);
    startCameraAnimation(0);
    updateCameraAnimations();
    EXPECT_EQ(list(), (std::vector<int32_t>{0x8001, 3, 5, 0x8002, 0x8000, 7, 8}));

    // Frame durations 5 and 7 ticks: the second frame after 5, back to the first after 7 more.
    const auto frameOf = [](int k) { return cameraAnimationStates[k].frameIndex; };
    setList({3, 5, 7, 8});
    gameTimer = 1004;
    updateCameraAnimations();
    EXPECT_EQ(frameOf(0), 0);
    gameTimer = 1005;
    setList({3, 5, 7, 8});
    updateCameraAnimations();
    EXPECT_EQ(frameOf(0), 1);
    EXPECT_EQ(cameraAnimationStates[0].currentFrame, &cameraSpriteAnimation->sequences[0].frames[1]);
    EXPECT_EQ(frameOf(1), 0); // one frame: stays on it
    gameTimer = 1012;
    setList({3, 5, 7, 8});
    updateCameraAnimations();
    EXPECT_EQ(frameOf(0), 0);
}

// Only as many animations as the camera has zone lists are placed; none without a view of the room.
TEST_F(CameraAnimationsTest, AnimationsBeyondTheZoneListsAreNotPlaced) {
    zones() = {{rect(0, 0, 5, 5)}};
    setList({});
    startCameraAnimation(0);
    startCameraAnimation(1);
    updateCameraAnimations();
    EXPECT_EQ(visibleActors[0], 0x8000);
    currentRoom = 9; // the camera sees no such room
    visibleActors[0] = 0;
    updateCameraAnimations();
    EXPECT_EQ(visibleActors[0], 0);
}

// Fifty listed actors and an animation in front of one of them: the list keeps its 50 entries, the
// last one is dropped, and that is said once per camera.
TEST_F(CameraAnimationsTest, AFullDrawListDropsItsLastEntriesWithOneLine) {
    zones() = {{rect(0, 0, 5, 5)}};
    for (int i = 0; i < 50; ++i) {
        place(i, 1, 50, 50, 60, 60);
        visibleActors[i] = i;
    }
    place(10, 1, 1, 1, 2, 2);
    visibleActorCount = 50;
    startCameraAnimation(0);
    std::string log = captureLog([] { updateCameraAnimations(); });
    EXPECT_EQ(visibleActors[10], 10);
    EXPECT_EQ(visibleActors[11], 0x8000);
    EXPECT_EQ(visibleActors[49], 48);
    EXPECT_EQ(countOf(log, "[ANIM] The draw list holds 50 entries: 50 actors and 1 2D animation, the last 1 is not drawn"), 1)
        << log;
    for (int i = 0; i < 50; ++i)
        visibleActors[i] = i;
    log = captureLog([] { updateCameraAnimations(); });
    EXPECT_EQ(countOf(log, "[ANIM]"), 0) << log;
}

// The camera's ANIM entry, and the fifth game's 640 x 400 form from the Windows edition's archive
// when its own size field agrees.
TEST_F(CameraAnimationsTest, LoadsTheCamerasEntryAndTheWideFormWhenItsSizeAgrees) {
    DataFolder folder;
    resetFileLayerForTests();
    forgetWindowsEditionCameras();
    const Part part{{{{0, {1, 2, 3}}}}};
    const auto animation = resource({{{1, 0, {{0, 0}}}}}, {part});
    PakWriter anim;
    anim.addStored({1, 2, 3});
    anim.addStored(animation);
    folder.writePak("ANIM03", anim);
    startCameraAnimation(0);
    loadCameraAnimations(1);
    EXPECT_EQ(cameraAnimationCount, 0); // the running ones pointed into the old animations
    ASSERT_NE(cameraSpriteAnimation, nullptr);
    EXPECT_EQ(cameraSpriteAnimation->sequences.size(), 1u);
    EXPECT_EQ(cameraSpriteAnimation640, nullptr);

    gameId = ORVANE;
    options.customBackgrounds = false;
    std::vector<uint8_t> table;
    for (int32_t v : {1, 0, 0, 1, 0, 2, 1, 0, 3})
        put32(table, uint32_t(v));
    PakWriter camera00, camerx03;
    camera00.addStored(table);
    camera00.addStored({0});
    camera00.addStored({0});
    folder.writePak("CAMERA00", camera00);
    auto wide = animation, badWide = animation;
    set32(wide, 20, uint32_t(wide.size()));
    set32(badWide, 20, uint32_t(badWide.size() + 1));
    camerx03.addStored(table);
    camerx03.addStored({0});
    camerx03.addStored(wide);
    camerx03.addStored(badWide);
    folder.writePak("CAMERX03", camerx03);
    std::string log = captureLog([] { loadCameraAnimations(1); });
    ASSERT_NE(cameraSpriteAnimation640, nullptr);
    EXPECT_EQ(countOf(log, "[ANIM] Camera 1 of floor 3: its 2D animations at 640 x 400 (CAMERX03, 1)"), 1) << log;
    zones() = {{rect(0, 0, 5, 5)}};
    startCameraAnimation(0);
    EXPECT_EQ(cameraAnimation640States[0].sequence, &cameraSpriteAnimation640->sequences[0]);
    log = captureLog([] { loadCameraAnimations(2); }); // its extra entry states the wrong size
    EXPECT_EQ(cameraSpriteAnimation640, nullptr);
    EXPECT_NE(cameraSpriteAnimation, nullptr);
    forgetWindowsEditionCameras();
}

// A hybrid's frame moves on after its duration (the cache's load freezes the clock, so the clock is
// set whole); at the end it starts again, and without the repeat
// bit the animation ends.
TEST_F(CameraAnimationsTest, HybridFramesAdvanceByTheirDurations) {
    DataFolder folder;
    resetFileLayerForTests();
    const Part part{{{{0, {1}}}}};
    PakWriter hybrids;
    hybrids.addStored(resource({{{1, 0, {{0, 0}}}}, {}}, {part})); // one sequence: durations 10 and 11
    folder.writePak("LISTHYB", hybrids);
    listHyb = createHqrCache("LISTHYB", 60000);
    Actor& actor = actors[4];
    currentActor = &actor;
    actor.anim = 0;
    actor.body = 0;
    actor.frame = 0;
    actor.hybridStartTick = 1000;
    setGameClock(1009);
    advanceHybridFrame();
    EXPECT_EQ(actor.frame, 0);
    setGameClock(1010);
    advanceHybridFrame();
    EXPECT_EQ(actor.frame, 1);
    EXPECT_EQ(actor.hybridStartTick, 1010);
    setGameClock(1021);
    actor.animType = 1; // repeat
    advanceHybridFrame();
    EXPECT_EQ(actor.frame, 0);
    EXPECT_EQ(actor.endAnim, 1);
    EXPECT_EQ(actor.anim, 0);
    actor.frame = 1;
    actor.animType = 0;
    setGameClock(1040);
    advanceHybridFrame();
    EXPECT_EQ(actor.anim, -1);
    advanceHybridFrame(); // nothing to step any more
    EXPECT_EQ(actor.endAnim, 0);
    actor.anim = 0;
    actor.body = 3; // not a sequence
    actor.frame = 0;
    setGameClock(2000);
    advanceHybridFrame();
    EXPECT_EQ(actor.frame, 0);
    currentActor = &actors[0];
}

} // namespace
