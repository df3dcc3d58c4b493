// The masks that concern an object, and when the second game tests an object of another room
// against the walls of the room the camera shows.
#include "render/cameras.h"
#include "render/render.h"
#include "render/roomWalls.h"

#include "data/data.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sets up one camera whose view 0 shows room 0 and view 1 shows room 4. Room 0 is also the current
// room, so an actor left in the helper's default room 4 is in a seen room other than the current
// one. The actors, game and camera are globals, so a test has to start from the values set here.
class RoomWalls : public ::testing::Test {
protected:
    void SetUp() override {
        gameId = VELD2;
        for (Actor& a : actors)
            a = Actor{};
        currentRoom = 0;
        cameraTargetActor = -1;
        camera.roomViews.resize(2);
        camera.roomViews[0].room = 0;
        camera.roomViews[1].room = 4;
        roomCameras = {&camera};
        currentCamera = 0;
        orientCamera(0, 0, 0);
        placeCamera(0, 0, 0);
        setProjectionParameters(160, 100, 1000, 300, 300);
        // The first two points set the screen box. With the object at z 1000 and the 1000 from the
        // projection they lie at depth 2000, so x is 160 plus or minus 100 * 300 / 2000 = 15, and
        // y is 100 plus or minus 7.5. The third point projects to the centre and widens nothing.
        body.points = {{-100, -50, 0}, {100, 50, 0}, {0, 0, 30}};
    }
    void TearDown() override {
        // The list points at the fixture's own camera, which dies with the test, so it must be
        // emptied before then.
        roomCameras.clear();
        currentCamera = -1;
        cameraTargetActor = -1;
        for (Actor& a : actors)
            a = Actor{};
    }
    FloorCamera camera;
    Body body;
};

Actor actorWithBox(int x1, int x2, int z1, int z2, int room = 4) {
    Actor a;
    a.worldObjectIndex = 1;
    a.room = int16_t(room);
    a.zv = ZV{x1, x2, -100, 0, z1, z2};
    return a;
}

// Box coordinates are compared with the zone after division by ten, so a far x of 209 gives 20 and
// is still held, while 210 gives 21 and sticks out. Truncation matters below zero: -19 / 10 is -1,
// where rounding down would give -2 and miss the zone. In the ORVANE rows a near x of 200 against
// a zone ending at 20 counts, but a far x of 100 against a zone starting at 10 does not.
TEST_F(RoomWalls, MaskZonesHoldTheObjectOrInTheFifthGameOverlapIt) {
    struct Case {
        const char* what;
        GameId game;
        ZV box;
        Rect zone; // x1, z1, x2, z2 in tens
        bool expected;
    } const cases[] = {
        {"held", VELD1, {100, 200, 0, 0, 300, 400}, {10, 30, 20, 40}, true},
        {"held, bounds included", VELD2, {100, 209, 0, 0, 300, 409}, {10, 30, 20, 40}, true},
        {"sticks out on x", VELD3, {100, 210, 0, 0, 300, 400}, {10, 30, 20, 40}, false},
        {"sticks out on z", PIMB, {100, 200, 0, 0, 290, 400}, {10, 30, 20, 40}, false},
        {"negative tens truncate toward zero", VELD1, {-19, 5, 0, 0, -9, 5}, {-1, 0, 0, 0}, true},
        {"overlap in the fifth game", ORVANE, {150, 300, 0, 0, 350, 500}, {10, 30, 20, 40}, true},
        {"overlap is not holding elsewhere", VELD2, {150, 300, 0, 0, 350, 500}, {10, 30, 20, 40}, false},
        // In the fifth game the zone's far edge must pass the object's near one strictly.
        {"touching the low edge, fifth game", ORVANE, {200, 300, 0, 0, 300, 400}, {10, 30, 20, 40}, true},
        {"touching the high edge, fifth game", ORVANE, {0, 100, 0, 0, 300, 400}, {10, 30, 20, 40}, false},
        {"apart, fifth game", ORVANE, {300, 400, 0, 0, 300, 400}, {10, 30, 20, 40}, false},
    };
    for (const Case& c : cases) {
        gameId = c.game;
        Actor a = actorWithBox(c.box.x1, c.box.x2, c.box.z1, c.box.z2);
        CameraMask mask;
        // The first zone lies far from the boxes of all cases, so a match has to come from
        // searching on to the second.
        mask.zones = {Rect{-500, -500, -400, -400}, c.zone};
        mask.zoneCount = 2;
        EXPECT_EQ(objectInMaskZones(a, mask), c.expected) << c.what;
        // With the matching zone gone only the distant one is left, so even the cases expected to
        // match must now fail.
        mask.zones.pop_back();
        EXPECT_FALSE(objectInMaskZones(a, mask)) << c.what;
    }
}

// The tested point is the room position plus the pending step, in tens: x 50 with step 100 gives
// 15, inside 10 to 20. On z, 299 - 10 = 289 gives 28, below 30.
TEST_F(RoomWalls, APointInAZoneCountsForTheSecondAndThirdGamesOutsideTheRoom) {
    struct Case {
        const char* what;
        GameId game;
        int room, x, stepX, z, stepZ;
        bool expected;
    } const cases[] = {
        {"inside", VELD2, 4, 150, 0, 350, 0, true},
        {"with its step", VELD3, 4, 50, 100, 350, 0, true},
        {"on the bounds", VELD2, 4, 209, 0, 409, 0, true},
        {"past the bound", VELD2, 4, 210, 0, 350, 0, false},
        {"below the bound", VELD2, 4, 150, 0, 299, -10, false},
        {"in the current room", VELD2, 0, 150, 0, 350, 0, false},
        {"first game", VELD1, 4, 150, 0, 350, 0, false},
        {"fifth game", ORVANE, 4, 150, 0, 350, 0, false},
    };
    const Rect zone{10, 30, 20, 40};
    for (const Case& c : cases) {
        gameId = c.game;
        Actor a = actorWithBox(0, 0, 0, 0, c.room);
        a.roomX = int16_t(c.x), a.stepX = int16_t(c.stepX), a.roomZ = int16_t(c.z), a.stepZ = int16_t(c.stepZ);
        EXPECT_EQ(objectPointInZone(a, zone), c.expected) << c.what;
        CameraMask mask;
        mask.zones = {zone};
        // Its box holds nothing, so only the point can make the mask concern it.
        EXPECT_EQ(maskConcernsObject(a, mask), c.expected) << c.what;
    }
}

// A test point needs the second game, a body, a room that is seen but not current, and an actor
// that is not the camera's target. Each refused case changes one of these from the first row.
TEST_F(RoomWalls, OnlyObjectsOfOtherSeenRoomsInTheSecondGameAreTestedAtTheirScreenCentre) {
    // The body at depth 2000 spans screen x 145..175 and y 92.5..107.5: its box is (145, 92, 175, 107).
    struct Case {
        const char* what;
        GameId game;
        int room;
        bool target, withBody;
        bool tested;
    } const cases[] = {
        {"another seen room", VELD2, 4, false, true, true},
        {"the current room", VELD2, 0, false, true, false},
        {"a room the camera does not see", VELD2, 7, false, true, false},
        {"the camera's target", VELD2, 4, true, true, false},
        {"no body", VELD2, 4, false, false, false},
        {"third game", VELD3, 4, false, true, false},
        {"first game", VELD1, 4, false, true, false},
    };
    for (const Case& c : cases) {
        gameId = c.game;
        actors[3] = actorWithBox(0, 0, 0, 0, c.room);
        // The target is named by its slot in the actors array, so 3 is the tested actor itself and
        // 0 is another one.
        cameraTargetActor = int16_t(c.target ? 3 : 0);
        int view = -1, centreX = 0, centreY = 0;
        const bool tested =
            findWallTestPoint(actors[3], 0, 0, 1000, 0, 0, 0, c.withBody ? &body : nullptr, view, centreX, centreY);
        EXPECT_EQ(tested, c.tested) << c.what;
        if (tested && c.tested) {
            // The view is the index into the camera's roomViews, not the room number: room 4 is at
            // index 1.
            EXPECT_EQ(view, 1) << c.what;
            EXPECT_EQ(centreX, 160) << c.what;
            // (92 + 107) / 2 is 99.5, cut to 99.
            EXPECT_EQ(centreY, 99) << c.what;
        }
        // Without a test point there is nothing to compare with a wall, so the object must count
        // as visible.
        if (!c.tested) {
            EXPECT_FALSE(isHiddenBehindRoomWall(actors[3], 0, 0, 1000, 0, 0, 0, c.withBody ? &body : nullptr)) << c.what;
        }
    }
    // Without a current camera nothing is tested.
    currentCamera = -1;
    // The last case left the first game selected, which alone would refuse the test. Going back to
    // VELD2 and room 4 repeats the accepted first case, so only the missing camera can cause the
    // refusal.
    gameId = VELD2;
    actors[3] = actorWithBox(0, 0, 0, 0, 4);
    int view = -1, centreX = 0, centreY = 0;
    EXPECT_FALSE(findWallTestPoint(actors[3], 0, 0, 1000, 0, 0, 0, &body, view, centreX, centreY));
}

} // namespace
