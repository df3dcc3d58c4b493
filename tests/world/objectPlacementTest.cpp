// Objects put at another's place, dropped, thrown, taken and deleted.
#include "worldFixture.h"
#include "world/world.h"
#include "world/collision.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include "support/lifeAssembler.h"

namespace {
// Bounds run x1, x2, y1, y2, z1, z2 around the actor's position. Heights are negative, so this
// person reaches 100 units up from y = 0.
const ZV kPerson{-10, 10, -100, 0, -10, 10};

// Room 0 of floor 0 with camera 0 showing it; objects 0 (holder) and 1 (held).
void dropScene(WorldFolder& world) {
    useBodies(world, {bodyEntry({-5, 5, -20, 0, -5, 5})});
    Room& room = addRoom(0, 0, 0);
    room.cameras = {0, 7}; // camera 7 is not a camera of the floor
    FloorCamera camera;
    RoomView view;
    view.room = 0;
    camera.roomViews = {view};
    floorCameras = {camera};
    worldObjects.resize(2);
    worldObjects[0].floor = worldObjects[0].room = 0;
    // The holder needs an actor, since its position and facing decide where Drop puts the object.
    worldObjects[0].actorIndex = 0;
    worldObjects[1].body = 0;
    worldObjects[1].foundFlag = 0x8000;
    // None of these bits is in the 0x184 expected after a successful Drop, so a leftover bit would
    // show.
    worldObjects[1].flags = 0x21;
    placeTestActor(0, 0, 0, 0, 0, 0, kPerson).beta = 256; // facing +x
    inventories[0][0] = 1;
    inventoryCounts[0] = 1;
}
} // namespace

TEST(Placement, PutAtTakesTheTargetsPlace) {
    resetWorld(VELD2);
    addRoom(0, 0, 0);
    worldObjects.resize(3);
    worldObjects[0].actorIndex = 4;
    Actor& target = placeTestActor(4, 0, 0, 100, -20, 300, kPerson);
    target.beta = 512;
    target.floor = 2;
    // Position, angle and floor come from the target's actor: world object 0 itself is given
    // nothing but its actor index.
    const std::string log = captureLog([] { PutAt(1, 0); });
    EXPECT_EQ(log, "[MAIN] PutAt: world object 1 placed at object 0 (x=100 y=-20 z=300 room=0)\n");
    const WorldObject& o = worldObjects[1];
    EXPECT_EQ(o.x, 100);
    EXPECT_EQ(o.z, 300);
    EXPECT_EQ(o.beta, 512);
    EXPECT_EQ(o.floor, 2);
    EXPECT_EQ(o.foundFlag & 0x4000, 0x4000);
    EXPECT_EQ(o.flags & 0x80, 0x80);

    // An object with an actor is moved, box and all; a target without one lends its stored place.
    worldObjects[2] = WorldObject{};
    worldObjects[2].x = -40, worldObjects[2].y = 0, worldObjects[2].z = 60, worldObjects[2].room = 0;
    worldObjects[1].actorIndex = 5;
    Actor& moved = placeTestActor(5, 1, 0, 10, 0, 10, kPerson);
    moved.stepX = 5;
    EXPECT_EQ(captureLog([] { PutAt(1, 2); }), "");
    EXPECT_EQ(moved.roomX, -40);
    EXPECT_EQ(moved.worldZ, 60);
    // The old x is 10 plus a step of 5, so the move to -40 is -55, and x1 goes from 0 to -55. The
    // step counts as distance already covered, which is why it is 0 afterwards.
    EXPECT_EQ(moved.zv.x1, -55); // by the difference from the old position plus its step
    EXPECT_EQ(moved.zv.z2, 70);
    EXPECT_EQ(moved.stepX, 0);
    // Three objects exist, so index 99 must be reported instead of being used.
    EXPECT_NE(captureLog([] { PutAt(1, 99); }).find("out of range"), std::string::npos);
}

TEST(Placement, DropPutsTheObjectInFrontOfItsHolder) {
    WorldFolder world(VELD1);
    dropScene(world);
    const std::string log = captureLog([] { Drop(1, 0); });
    EXPECT_EQ(log, "[MAIN] Drop: world object 1 by object 0 at x=20 y=0 z=0 room=0\n");
    const WorldObject& o = worldObjects[1];
    EXPECT_EQ(o.x, 20);
    EXPECT_EQ(o.flags, 0x184);
    // The value is replaced, not added to: 0x8000 stood for being carried, as takeObject leaves
    // it, and 0x4000 for lying in a room.
    EXPECT_EQ(o.foundFlag, 0x4000);
    EXPECT_EQ(o.room, 0);
    EXPECT_EQ(inventoryCounts[0], 0);
}

TEST(Placement, DropAgainstAWallFails) {
    WorldFolder world(VELD1);
    dropScene(world);
    // At x = 20 the object would span 15 to 25, which lies inside this wall.
    rooms[0].hardBoxes.push_back(makeBox(15, 100, -500, 0, -100, 100));
    const std::string log = captureLog([] { Drop(1, 0); });
    EXPECT_EQ(log, "[MAIN] Drop: no room for world object 1 by object 0\n");
    // A refused drop must change nothing, or the object would be neither held nor in the room.
    EXPECT_EQ(inventoryCounts[0], 1);
    EXPECT_EQ(worldObjects[1].foundFlag, 0x8000);
}

TEST(Placement, DropInACrowdedRoomIsRefused) {
    WorldFolder world(VELD1);
    dropScene(world);
    // With the holder these make 47 objects in the room; the held object has been given no room.
    // Removing one brings the count to 46, the highest at which a drop still succeeds.
    for (int i = 0; i < 46; ++i) {
        WorldObject o;
        o.floor = 0, o.room = 0;
        worldObjects.push_back(o);
    }
    EXPECT_NE(captureLog([] { Drop(1, 0); }).find("no room"), std::string::npos); // 47 objects
    EXPECT_EQ(inventoryCounts[0], 1);
    worldObjects.pop_back();
    EXPECT_NE(captureLog([] { Drop(1, 0); }).find(" at x=20"), std::string::npos); // 46
}

TEST(Placement, AThrowFallsUntilItRests) {
    WorldFolder world(VELD2);
    useBodies(world, {bodyEntry({-5, 5, -100, 0, -5, 5})});
    Room& room = addRoom(0, 0, 0);
    room.hardBoxes.push_back(makeBox(-1000, 1000, 0, 100, -1000, 1000));  // the ground
    room.hardBoxes.push_back(makeBox(200, 400, -1950, -1900, -100, 100)); // a table
    worldObjects.resize(1);
    worldObjects[0].foundFlag = 0x1000;
    // The actor starts with an empty box, so the y1 of -2100 checked below has to come from the
    // body: its -100 added to the resting height of -2000.
    Actor& thrown = placeTestActor(1, 0, 0, 300, -4500, 0, ZV{});
    thrown.body = 0;
    thrown.flags = kActorAnimated;
    thrown.beta = 0;
    // Throw takes just the stopping x and z. Which object is thrown comes from these two globals,
    // so both must be set first.
    currentActorIndex = 1;
    currentActor = &thrown;
    const std::string onTable = captureLog([] { Throw(300, 0); });
    EXPECT_NE(onTable.find("[MAIN] Throw: object 1 (world 0) stopped at x=300 z=0 room=0 roomY=-4500\n"), std::string::npos);
    EXPECT_NE(onTable.find("placed at x=300 y=-2000 z=0 (searched 0 units back from the stop point)"), std::string::npos);
    EXPECT_EQ(thrown.roomY, -2000);
    EXPECT_EQ(thrown.zv.y1, -2100);
    EXPECT_EQ(worldObjects[0].foundFlag, 0x4000);
    EXPECT_EQ(thrown.flags, kActorStaysAnimated | kActorDrawn);

    // The first throw left the actor at -2000, so it is lifted again. At x = 0 its body spans -5
    // to 5, well clear of the table that starts at 200.
    thrown.roomY = -4500;
    captureLog([] { Throw(0, 0); }); // beside the table: down to the ground
    EXPECT_EQ(thrown.roomY, 0);
}

// The trace returns the index of the actor it hits, or -1 for a wall or the edge of the world.
// Those two differ only in the end point left in rotatedX.
TEST(Placement, TraceThrowStopsAtActorsWallsAndTheEdge) {
    resetWorld(VELD2);
    Room& room = addRoom(0, 0, 0);
    placeTestActor(3, 3, 0, 1000, -50, 0, kPerson).flags = 0;
    // This actor is nearer than actor 3, so the trace would return 4 if the flag did not exempt
    // it.
    placeTestActor(4, 4, 0, 500, -50, 0, kPerson).flags = kActorTestCol; // not hit
    EXPECT_EQ(traceThrow(0, 0, -50, 0, 0, 0, 10, 0), 3);                 // flying along +x
    EXPECT_GT(rotatedX, 900);
    EXPECT_LT(rotatedX, 1000);
    // The wall stands between the start and actor 3, so the flight has to end before x = 600.
    room.hardBoxes.push_back(makeBox(600, 700, -500, 0, -100, 100));
    EXPECT_EQ(traceThrow(0, 0, -50, 0, 0, 0, 10, 0), -1);
    EXPECT_LT(rotatedX, 600);
    EXPECT_EQ(traceThrow(0, 0, -50, 0, 512, 0, 10, 0), -1); // the other way: out of the world
    EXPECT_GE(rotatedX, -20000);
}

TEST(Placement, TakingAnObject) {
    WorldFolder world(VELD1);
    addRoom(0, 0, 0);
    worldObjects.resize(40);
    for (WorldObject& o : worldObjects)
        o.foundLife = -1;
    // Objects 0 and 5 share a found life that counts its runs in VAR 2 and keeps the action it
    // saw in VAR 1.
    worldObjects[0].foundLife = worldObjects[5].foundLife = 0;
    // The first instruction adds one to VAR 2, and the second stores the result of test 18, the
    // current action, in VAR 1.
    const LifeAssembler foundLife = LifeAssembler(VELD1).op(20).word(2).op(19).word(1).test(18).end();
    ASSERT_TRUE(writeLifeArchive(world.folder.file("LISTLIFE.PAK"), {foundLife.bytes()}));
    listLife = createHqrCache("LISTLIFE", 65000);
    std::vector<int16_t> variables(4, 0);
    // Borrow the variables for this test; the game data's own buffer comes back at the end.
    struct BorrowedVars {
        int16_t* saved = vars;
        int32_t savedSize = varsSize;
        ~BorrowedVars() {
            vars = saved;
            varsSize = savedSize;
        }
    } borrowed;
    vars = variables.data();
    // The size is in bytes: four 16-bit variables give 8.
    varsSize = int32_t(variables.size() * 2);

    worldObjects[5].room = worldObjects[5].floor = 0;
    worldObjects[5].foundFlag = 0x4000;
    worldObjects[5].actorIndex = 2;
    placeTestActor(2, 5, 0, 0, 0, 0, kPerson);
    shakeAmplitude = 3;
    captureLog([] { takeObject(5); });
    EXPECT_EQ(vars[2], 1);
    EXPECT_EQ(vars[1], 0x800);
    EXPECT_EQ(inventoryCounts[0], 1);
    EXPECT_EQ(inventories[0][0], 5);
    EXPECT_EQ(actors[2].worldObjectIndex, -1);
    EXPECT_EQ(worldObjects[5].room, -1);
    EXPECT_EQ(worldObjects[5].foundFlag, 0x8000);
    EXPECT_EQ(currentAction, 0x800);
    EXPECT_EQ(shakeAmplitude, 3);
    // Taking object 5 again runs its found life a second time but must not list it twice, so the
    // count becomes 2 and not 3.
    captureLog([] {
        takeObject(5);
        takeObject(6);
    });
    EXPECT_EQ(vars[2], 2); // object 6 has no found life
    EXPECT_EQ(inventoryCounts[0], 2);
    EXPECT_EQ(inventories[0][0], 6); // newest first
    EXPECT_EQ(inventories[0][1], 5);

    // These are 33 attempts with two objects already held. The first 28 fill the inventory to 30
    // and the other five are refused.
    for (int i = 7; i < 40; ++i)
        captureLog([i] { takeObject(i); });
    EXPECT_EQ(inventoryCounts[0], 30);                // the first game's capacity
    EXPECT_EQ(captureLog([] { takeObject(0); }), ""); // full: nothing, not even the found life
    EXPECT_EQ(vars[2], 2);
    // The cache is global and was made for this test's folder, so it must not outlive the test.
    listLife.reset();
}

TEST(Placement, DeletingTheObjectInHand) {
    for (int game : {VELD1, VELD2}) {
        resetWorld(game);
        worldObjects.resize(3);
        worldObjects[1].actorIndex = 0;
        Actor& a = placeTestActor(0, 1, 0, 0, 0, 0, kPerson);
        a.flags = kActorDrawn;
        // Deleting a drawn actor hands its screen box to lastDrawnBox, and this value shows that
        // the copy was made.
        a.screenX1 = 10;
        inventories[0][0] = 2, inventories[0][1] = 1;
        inventoryCounts[0] = 2;
        inHand[0] = 1;
        deleteObject(1);
        EXPECT_EQ(a.room, -1);
        EXPECT_EQ(a.flags & kActorDrawn, 0);
        EXPECT_EQ(lastDrawnBox[0], 10);
        EXPECT_EQ(worldObjects[1].floor, -1);
        EXPECT_EQ(inventoryCounts[0], 1);
        // Only the second game empties the hand; the first keeps the deleted object's index there.
        EXPECT_EQ(inHand[0], game == VELD2 ? -1 : 1) << game;
    }
}
