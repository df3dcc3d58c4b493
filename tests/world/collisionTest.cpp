// Box tests, the slide rule along hard boxes, actor-to-actor tests, scene zones and the sine table.
#include "worldFixture.h"
#include "world/world.h"
#include "world/collision.h"
#include "world/floor.h"
#include "world/gameState.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

namespace {
// The y axis points down: the box rises from 0 to -100, and the boxes from at() lie between -50
// and -10. They share its height, so only x and z decide the outcome.
const ZV kBox{0, 100, -100, 0, 0, 100};

ZV at(int x1, int x2, int z1, int z2) { return ZV{x1, x2, -50, -10, z1, z2}; }
} // namespace

TEST(SineTable, KeyEntries) {
    // Entry 0 is 4 and not 0, so the table is not a plain rounding of the sine. 256 entries are a
    // quarter turn, and sinOf takes 1280 back to 256 by the full turn of 1024.
    EXPECT_EQ(sinTable[0], 4);
    EXPECT_EQ(sinTable[256], 32767);
    EXPECT_EQ(sinTable[512], 0);
    EXPECT_EQ(sinTable[768], -32767);
    EXPECT_EQ(sinTable[128], 23169); // 32767 * sin(45 degrees), truncated
    EXPECT_EQ(cosOf(0), 32767);
    EXPECT_EQ(sinOf(1024 + 256), 32767);
}

TEST(HardBoxSlide, TheRuleByCase) {
    struct Case {
        const char* name;
        ZV from;
        int moveX, moveZ;
        int expectX, expectZ;
    };
    // In the first row the box at x -30..-10 moves by 20 to -10..10 and enters kBox, so x stops
    // while the 5 in z stays. In the rows that start at x -10..10 the overlap is 10 units deep: a
    // move of 5 makes it 15 and is stopped, a move of -5 makes it 5 and is allowed.
    const Case cases[] = {
        {"side x: the x move stops", at(-30, -10, 40, 60), 20, 5, 0, 5},
        {"side z: the z move stops", at(40, 60, 110, 130), 3, -20, 3, 0},
        {"corner, landing beside one side", at(-30, -10, -30, -10), 15, 25, 0, 25},
        {"corner to corner: the smaller x travel stops", at(-30, -10, -30, -10), 12, 12, 0, 12},
        {"corner, both moves free alone: the larger stays", at(-30, -10, -30, -10), 40, 50, 0, 50},
        {"corner, both free, equal: z stops", at(-30, -10, -30, -10), 40, 40, 40, 0},
        {"inside, no deeper: nothing changes", at(10, 30, 10, 30), 5, -5, 5, -5},
        {"inside, deeper: the move that deepens stops", at(-10, 10, 40, 60), 5, 0, 0, 0},
        {"inside, moving out: nothing changes", at(-10, 10, 40, 60), -5, 3, -5, 3},
    };
    for (const Case& c : cases) {
        // The rule takes the wanted move from the globals moveX and moveZ and corrects them in
        // place. They have to be set again for each case and must match the distance between the
        // two boxes passed in.
        moveX = int16_t(c.moveX);
        moveZ = int16_t(c.moveZ);
        ZV to = c.from;
        moveZv(to, c.moveX, 0, c.moveZ);
        resolveHardBoxCollision(c.from, to, kBox);
        EXPECT_EQ(moveX, c.expectX) << c.name;
        EXPECT_EQ(moveZ, c.expectZ) << c.name;
    }
}

TEST(Collision, OverlapExcludesBoundsAndAreaIsHorizontal) {
    // One unit of overlap on each axis is enough: 99..100 in x and z, and -1..0 in y.
    EXPECT_TRUE(zvOverlap(kBox, ZV{99, 200, -1, 5, 99, 200}));
    EXPECT_FALSE(zvOverlap(kBox, ZV{100, 200, -50, -10, 0, 100})); // touching in x
    EXPECT_TRUE(zvTouch(kBox, ZV{100, 200, -50, -10, 0, 100}));
    // The shared part is 50..100 in x and 90..100 in z. The second box has no height at all, which
    // does not matter to the area.
    EXPECT_EQ(zvOverlapArea(kBox, ZV{50, 150, 0, 0, 90, 200}), 50 * 10);
    EXPECT_EQ(zvOverlapArea(kBox, ZV{100, 150, 0, 0, 90, 200}), 0);
}

TEST(Collision, HardBoxHitsStopAtTen) {
    resetWorld(VELD1);
    Room& room = addRoom(0, 0, 0);
    // All twelve boxes contain 50..60, since even the last spans 11..111, so only the limit can
    // bring the count down to ten. The hits are pointers to the room's boxes in list order, and
    // adding boxes to the vector afterwards could leave them dangling.
    for (int i = 0; i < 12; ++i)
        room.hardBoxes.push_back(makeBox(i, i + 100, -100, 0, 0, 100));
    room.hardBoxes.push_back(makeBox(5000, 5100, -100, 0, 0, 100));
    EXPECT_EQ(zvHitsRoomHardBox(at(50, 60, 50, 60), 0), 10);
    EXPECT_EQ(hardBoxHits[9], &room.hardBoxes[9]);
    EXPECT_EQ(zvHitsRoomHardBox(at(50, 60, 50, 60), 7), 0); // not a room
}

TEST(Collision, ActorPairsAcrossRooms) {
    resetWorld(VELD2);
    addRoom(0, 0, 0);
    addRoom(10, 0, 0); // room 1 lies 100 units further along x
    const ZV small{-10, 10, -100, 0, -10, 10};
    placeTestActor(0, 0, 0, 0, 0, 0, small);
    // Actors 1 to 3 stand at 5, 10 and 15 and overlap actor 0. Actor 4 at 20 spans 10..30 and only
    // touches it. With actor 5 there are four overlaps, but the search stops at three.
    for (int i = 1; i <= 4; ++i)
        placeTestActor(i, i, 0, 5 * i, 0, 0, small);
    placeTestActor(5, 5, 1, -100, 0, 0, small); // the same place, in room 1's coordinates
    currentActorIndex = 0;
    currentActor = &actors[0];
    EXPECT_EQ(findActorCollisions(0, actors[0].zv), 3);
    EXPECT_EQ(actors[0].col[0], 1);
    EXPECT_EQ(actors[0].col[2], 3);

    // An index of -1 takes an actor out of the search. Only actor 5 is left then, and the entry
    // after it must read -1 so that no hit of the earlier call remains.
    for (int i = 1; i <= 4; ++i)
        actors[i].worldObjectIndex = -1;
    EXPECT_EQ(findActorCollisions(0, actors[0].zv), 1);
    EXPECT_EQ(actors[0].col[0], 5);
    EXPECT_EQ(actors[0].col[1], -1);

    // Boxes that only touch: no collision, but an overlap for findOverlappingActor.
    actors[5].worldObjectIndex = -1;
    placeTestActor(6, 6, 0, 20, 0, 0, small);
    EXPECT_EQ(findActorCollisions(0, actors[0].zv), 0);
    EXPECT_EQ(findOverlappingActor(0), 6);
    actors[6].worldObjectIndex = -1;
    EXPECT_EQ(findOverlappingActor(0), -1);
}

TEST(Collision, MoveZvToRoomAndBack) {
    resetWorld(VELD2);
    addRoom(0, 0, 0);
    addRoom(5, -3, 7);
    ZV zv{1, 2, 3, 4, 5, 6};
    // Room offsets count ten units each. Going from room 0 to room 1 subtracts them in x but adds
    // them in y and z: 1 - 50, 3 - 30 and 6 + 70.
    moveZvToRoom(zv, 0, 1);
    EXPECT_EQ(zv.x1, 1 - 50);
    EXPECT_EQ(zv.y1, 3 - 30);
    EXPECT_EQ(zv.z2, 6 + 70);
    moveZvToRoom(zv, 1, 0);
    EXPECT_EQ(zv.x1, 1);
    EXPECT_EQ(zv.z2, 6);
    moveZvToRoom(zv, 0, 9); // not a room: unchanged
    EXPECT_EQ(zv.x1, 1);
}

namespace {
// Two rooms whose links overlap where an actor arrives.
void linkedRooms() {
    Room& a = addRoom(0, 0, 0);
    a.sceneZones.push_back(makeBox(0, 1000, -2000, 0, -100, 100, kZoneRoomLink, 1));
    Room& b = addRoom(50, -7, 30);
    b.sceneZones.push_back(makeBox(-100, 100, -2000, 0, 200, 400, kZoneRoomLink, 0));
    b.sceneZones.push_back(makeBox(-100, 100, -2000, 0, 200, 400, kZoneValue, 6));
}
} // namespace

TEST(StageZones, ARoomLinkChangesTheRoomOncePerCall) {
    resetWorld(VELD2);
    linkedRooms();
    // In room 1's coordinates the actor arrives at 500 - 500 = 0, 0 - 70 = -70 and 0 + 300 = 300.
    // That lies in both zones of room 1, including the link back to room 0, which this call must
    // not follow.
    Actor& a = placeTestActor(2, 0, 0, 500, 0, 0, ZV{-10, 10, -100, 0, -10, 10});
    currentActorIndex = 2;
    currentActor = &a;
    checkStageZones();
    EXPECT_EQ(a.room, 1);
    EXPECT_EQ(a.roomX, 0);
    EXPECT_EQ(a.roomY, -70);
    EXPECT_EQ(a.roomZ, 300);
    EXPECT_EQ(a.zv.x1, -10);
    EXPECT_EQ(a.zv.z1, 290);
    EXPECT_EQ(a.hardDec, 6); // the new room's zones were scanned
    checkStageZones();       // the next call may take the link back
    EXPECT_EQ(a.room, 0);
}

TEST(StageZones, TheCameraTargetAsksForTheRoomChange) {
    resetWorld(VELD1);
    linkedRooms();
    Actor& a = placeTestActor(0, 0, 0, 500, 0, 0, ZV{});
    currentActorIndex = 0;
    currentActor = &a;
    cameraTargetActor = 0;
    // Cleared first, so that a 1 afterwards can come only from the call. In this game the camera
    // target's room change is just requested here, with the number of the room in newRoom.
    changeRoomRequested = 0;
    checkStageZones();
    EXPECT_EQ(changeRoomRequested, 1);
    EXPECT_EQ(newRoom, 1);
    EXPECT_EQ(a.hardDec, -1); // the first game stops after the first zone
}

TEST(StageZones, StageLifeIsRememberedInTheSecondAndThirdGames) {
    resetWorld(VELD2);
    Room& room = addRoom(0, 0, 0);
    room.sceneZones.push_back(makeBox(0, 100, -100, 0, 0, 100, kZoneStageLife, 7));
    room.sceneZones.push_back(makeBox(0, 100, -100, 0, 0, 100, kZoneValue, 8));
    worldObjects.resize(2);
    worldObjects[1].stageLife = 12;
    Actor& a = placeTestActor(3, 1, 0, 50, -50, 50, ZV{});
    a.life = 3;
    currentActorIndex = 3;
    currentActor = &a;
    const std::string log = captureLog([] { checkStageZones(); });
    EXPECT_EQ(log, "[MAIN] Stage zone 7: object 1 life 3 -> 12\n");
    EXPECT_EQ(a.life, 12);
    EXPECT_EQ(a.hardDec, 7); // the value zone after it does not override a stage life
    EXPECT_EQ(stageZoneMemory[3][0], 1);
    EXPECT_EQ(stageZoneMemory[3][1], 7);
    // Life and value are put back so that a second switch would show. The actor has not left the
    // zone, so its life stays 3, nothing is logged, and the value zone behind it now counts.
    a.life = 3;
    a.hardDec = -1;
    EXPECT_EQ(captureLog([] { checkStageZones(); }), "");
    EXPECT_EQ(a.life, 3); // remembered: only the value is taken
    EXPECT_EQ(a.hardDec, 8);
    // At 500 the actor is outside both zones, which clears the first entry of its slot's memory.
    a.roomX = 500;
    checkStageZones();
    EXPECT_EQ(stageZoneMemory[3][0], -1);
}

TEST(StageZones, TheFifthGameFindsAValueZoneTenUnitsAway) {
    resetWorld(ORVANE);
    Room& room = addRoom(0, 0, 0);
    room.sceneZones.push_back(makeBox(0, 100, -100, 0, 0, 100, kZoneValue, 4));
    // The actor stands 8 units past the zone's edge at 100 and still finds it. At 111 it is 11
    // units away and does not.
    Actor& a = placeTestActor(0, -2, 0, 108, -50, 50, ZV{});
    currentActor = &a;
    currentActorIndex = 0;
    checkStageZones();
    EXPECT_EQ(a.hardDec, 4);
    a.hardDec = -1;
    a.roomX = 111;
    checkStageZones();
    EXPECT_EQ(a.hardDec, -1);
    // This search has no margin of its own, so the ten units do not come from here.
    EXPECT_EQ(findSceneZoneAt(100, 0, 100, 0), &room.sceneZones[0]); // bounds included
    EXPECT_EQ(findSceneZoneAt(101, 0, 100, 0), nullptr);
}

TEST(Rotation, StepTurnsByTheSineTable) {
    // The sine table peaks at 32767, so a quarter turn loses a little, hence the tolerance of 2.
    // Angle 0 must be exact, although 100 * 32767 shifted down by 15 would give 99.
    rotateStep(0, 1000, 256); // a quarter turn
    EXPECT_NEAR(rotatedX, -1000, 2);
    EXPECT_NEAR(rotatedZ, 0, 2);
    rotateStep(100, 200, 0);
    EXPECT_EQ(rotatedX, 100);
    EXPECT_EQ(rotatedZ, 200);
}
