// Actors made from world objects and written back, which objects are active, the draw list, and
// the small actor operations.
#include "worldFixture.h"
#include "world/world.h"
#include "world/animation.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include "platform/platform.h"

namespace {
// A floor of two rooms with one camera that sees both, entered at room 0.
void twoRoomFloor() {
    // Both rooms must exist before ChangeSalle(0) enters one. Room positions count in tens of
    // units, so room 1 at 100 lies 1000 units along x.
    Room& a = addRoom(0, 0, 0);
    a.cameras = {0};
    // An actor with box type 4 finds this box by its parameter, 17. The centre is (0, -200, 300),
    // which becomes the position of such an actor.
    a.hardBoxes.push_back(makeBox(-50, 50, -300, -100, 200, 400, kZoneValue, 17));
    Room& b = addRoom(100, 0, 0);
    b.cameras = {0};
    FloorCamera camera;
    RoomView v0, v1;
    v0.room = 0;
    v1.room = 1;
    camera.roomViews = {v0, v1};
    camera.roomViewCount = 2;
    floorCameras = {camera, FloorCamera{}};
    // The room is entered with no current camera, and camera 0 is then set by hand, so the tests
    // start from the same view whatever the room change chose. captureLog keeps the room change's
    // messages out of the test output.
    currentCamera = -1;
    captureLog([] { ChangeSalle(0); });
    currentCamera = 0;
}

WorldObject objectAt(int floor, int room, int x, int y, int z) {
    WorldObject o;
    o.floor = int16_t(floor);
    o.room = int16_t(room);
    o.x = int16_t(x), o.y = int16_t(y), o.z = int16_t(z);
    // An actor made from the object gets its testCol of 1 from this flag.
    o.flags = kActorTestCol;
    o.zvType = 1;
    return o;
}
} // namespace

TEST(Actors, MadeFromAWorldObjectWithTheBoxOfItsBody) {
    WorldFolder world(VELD2);
    useBodies(world, {bodyEntry({-20, 40, -100, 0, -30, 30})});
    twoRoomFloor();
    struct Case {
        int zvType;
        ZV expect;
    };
    // The box of each type is moved by the actor's position (5, -10, 7). Types 1 and 3 keep the
    // body's own box, -20 to 40 along x; types 0 and 2 give a square around the origin, with half
    // sides of 30 and 35 for this body.
    const Case cases[] = {
        {0, ZV{-30 + 5, 30 + 5, -100 - 10, 0 - 10, -30 + 7, 30 + 7}},
        {1, ZV{-20 + 5, 40 + 5, -110, -10, -23, 37}},
        {2, ZV{-35 + 5, 35 + 5, -110, -10, -28, 42}},
        {3, ZV{-20 + 5, 40 + 5, -110, -10, -23, 37}},
    };
    for (const Case& c : cases) {
        const int32_t slot = copyObjectToActor(0, c.zvType, 0, 0x4, 5, -10, 7, 0, 1, 0, 0, 0, -1, 0, 0, -1);
        ASSERT_GE(slot, 0);
        const Actor& a = actors[slot];
        EXPECT_EQ(a.zv.x1, c.expect.x1) << c.zvType;
        EXPECT_EQ(a.zv.x2, c.expect.x2) << c.zvType;
        EXPECT_EQ(a.zv.y1, c.expect.y1) << c.zvType;
        EXPECT_EQ(a.zv.z2, c.expect.z2) << c.zvType;
        EXPECT_EQ(a.roomX, 5);
        EXPECT_EQ(a.worldX, 5 + 1000); // room 1 lies 1000 units along x from the current room
        EXPECT_EQ(a.hardMat, -1);
        EXPECT_EQ(a.trackNumber, -1);
        EXPECT_EQ(a.flags & kActorAnimated, 0); // no animation, but "stays animated" is set: kept as given
        EXPECT_EQ(currentActorIndex, slot);
        // A slot counts as free while its worldObjectIndex is -1, so the index has to be set here
        // for the next case to find this slot taken.
        actors[slot].worldObjectIndex = int16_t(slot); // the caller's part
    }
}

// An actor made in a freed slot moves at its own speed: the speed the slot's last actor was still
// gaining, on a later clock (a new game's clock starts again from 0), is not taken over.
TEST(Actors, AnActorMadeInAFreedSlotGainsItsOwnSpeed) {
    WorldFolder world(VELD2);
    twoRoomFloor();
    const int32_t earlier = copyObjectToActor(-1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1);
    ASSERT_GE(earlier, 0);
    gameTimer = 2110;
    // The speed goes from 0 to 4 over 30 ticks, counted from 2110. Were this start kept for the
    // next actor, the elapsed time at 300 would be 300 - 2110 = -1810 ticks, and the speed would
    // come out wrong.
    startInterpolation(0, 4, 30, actors[earlier].speedInterp); // gaining speed when its game ended
    actors[earlier].worldObjectIndex = -1;
    gameTimer = 300;
    const int32_t slot = copyObjectToActor(-1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1);
    // The test depends on the same slot being handed out again; in another slot there would be no
    // old speed to take over.
    ASSERT_EQ(slot, earlier);
    Actor& a = actors[slot];
    a.worldObjectIndex = int16_t(slot);
    a.moveState = 4;
    int last = a.roomZ + a.stepZ;
    // 70 ticks are more than twice the 30 that the earlier actor's gain would have lasted, so the
    // whole start of the movement is covered. The step is added to the room position because the
    // movement of a running animation is held in `stepZ` until it is taken into `roomZ`.
    for (int tick = 0; tick < 70; ++tick, ++gameTimer) {
        currentActor = &a;
        currentActorIndex = slot;
        updateAnimation();
        const int now = a.roomZ + a.stepZ; // facing 0: forward is along z
        EXPECT_GE(now, last) << "tick " << tick;
        last = now;
    }
    EXPECT_GT(last, 0) << "it never moved";
}

TEST(Actors, ZvTypeFourTakesTheRoomsBoxOrTheDefault) {
    WorldFolder world(VELD2);
    useBodies(world, {bodyEntry({-20, 40, -100, 0, -30, 30})});
    twoRoomFloor();
    // With parameter 17 the room's box is taken as it stands and the given position of 999 is
    // ignored: the actor is put at the box's centre, y = (-300 + -100) / 2 = -200 and z = (200 +
    // 400) / 2 = 300.
    const int32_t boxed = copyObjectToActor(0, 4, 17, 0, 999, 999, 999, 0, 0, 0, 0, 0, -1, 0, 0, -1);
    const Actor& a = actors[boxed];
    EXPECT_EQ(a.zv.x1, -50);
    EXPECT_EQ(a.zv.z2, 400);
    EXPECT_EQ(a.roomX, 0);
    EXPECT_EQ(a.roomY, -200);
    EXPECT_EQ(a.roomZ, 300);
    EXPECT_EQ(a.worldZ, 300);
    actors[boxed].worldObjectIndex = 0;

    // No box of the room has parameter 99, so the actor keeps the position it was given, and a
    // default box is moved by it: x1 is -100 + 10 and y1 is -2000 + 20.
    const int32_t plain = copyObjectToActor(0, 4, 99, 0, 10, 20, 30, 0, 0, 0, 0, 0, -1, 0, 0, -1);
    EXPECT_EQ(actors[plain].zv.x1, -100 + 10);
    EXPECT_EQ(actors[plain].zv.y1, -2000 + 20);
    EXPECT_EQ(actors[plain].roomX, 10);
    actors[plain].worldObjectIndex = 1;

    const std::string log = captureLog([] { copyObjectToActor(0, 9, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, -1, 0, 0, -1); });
    EXPECT_EQ(log, "[OBJ] Unsupported ZV type in copyObjectToActor\n[OBJ] var1: 9\n");
}

TEST(Actors, AllSlotsTakenFailsQuietly) {
    resetWorld(VELD1);
    // Any index other than -1 takes the slot, so none is left; the call must then return -1 and
    // log nothing.
    for (Actor& a : actors)
        a.worldObjectIndex = 0;
    worldObjects = {objectAt(0, 0, 0, 0, 0)};
    worldObjects[0].lifeMode = 0;
    addRoom(0, 0, 0);
    EXPECT_EQ(captureLog([] { EXPECT_EQ(copyObjectToActor(-1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, -1), -1); }), "");
    // Puts every actor on the current floor with the mode that lasts for the whole floor, so that
    // the pass has no reason to remove one and free its slot. The object then stays without an
    // actor.
    for (Actor& a : actors)
        a.floor = 0, a.lifeMode = 0, a.life = 1;
    updateActorsInRoom();
    EXPECT_EQ(worldObjects[0].actorIndex, -1);
}

TEST(Actors, RemovingWritesTheActorBack) {
    resetWorld(VELD2);
    worldObjects = {objectAt(0, 0, 0, 0, 0)};
    Actor& a = placeTestActor(6, 0, 0, 100, -20, 30, ZV{});
    worldObjects[0].actorIndex = 6;
    // The step not yet taken into the position must not be lost at removal: x is written back as
    // 100 + 5 = 105 and z as 30 - 3 = 27.
    a.stepX = 5;
    a.stepZ = -3;
    a.flags = kActorDrawn | kActorAnimated;
    a.testCol = 0;
    a.trackMode = 3;
    a.trackNumber = 8;
    a.trackPosition = 12;
    a.mark = 4;
    a.life = 9;
    a.beta = 300;
    removeActor(6);
    const WorldObject& o = worldObjects[0];
    EXPECT_EQ(a.worldObjectIndex, -1);
    EXPECT_EQ(o.actorIndex, -1);
    EXPECT_EQ(o.x, 105);
    EXPECT_EQ(o.z, 27);
    EXPECT_EQ(o.flags, kActorAnimated); // drawn and collision bits cleared (testCol 0)
    EXPECT_EQ(o.trackPosition, 12);
    EXPECT_EQ(o.mark, 4);
    EXPECT_EQ(o.life, 9);
    EXPECT_EQ(o.beta, 300);
    removeActor(6);  // a free slot: nothing
    removeActor(77); // not a slot: nothing
}

TEST(Actors, ASpecialObjectEndsAndGivesItsBlockBack) {
    resetWorld(VELD1);
    specialObjectCache = createHqrMemoryCache(10000);
    const int32_t handle = specialObjectCache->allocate(100);
    // Index -2 marks a special object, which has no world object to be written back to. Its
    // `frame` holds the handle of its block in the cache, and removeActor must free that block, or
    // the cache would slowly fill up.
    Actor& a = placeTestActor(2, -2, 0, 0, 0, 0, ZV{});
    a.frame = int16_t(handle);
    a.anim = 4;
    CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = 1;
    const std::string log = captureLog([] { removeActor(2); });
    EXPECT_EQ(log, "[LIFE] Cigar smoke gone\n");
    EXPECT_EQ(CVars[size_t(findCVarIndex(kCVarCigarSmoke))], 0);
    EXPECT_EQ(specialObjectCache->find(handle), nullptr);
    EXPECT_EQ(a.worldObjectIndex, -1);
    // The cache is a global, so it is dropped here and later tests do not find it.
    specialObjectCache.reset();
}

TEST(Actors, WhichObjectsAreActiveInTheFirstGames) {
    resetWorld(VELD1);
    twoRoomFloor();
    // Object 3 lies in room 5, which this floor does not have: with lifeMode 0 and a script, the
    // floor alone decides. Object 1 lies in a room that the camera sees, but lifeMode 1 asks for
    // the current room.
    worldObjects = {objectAt(0, 0, 0, 0, 0), objectAt(0, 1, 0, 0, 0), objectAt(1, 0, 0, 0, 0), objectAt(0, 5, 0, 0, 0)};
    worldObjects[0].lifeMode = 1, worldObjects[0].life = 1; // same room: active
    worldObjects[1].lifeMode = 1, worldObjects[1].life = 1; // other room: not active
    worldObjects[2].lifeMode = 0, worldObjects[2].life = 1; // other floor
    worldObjects[3].lifeMode = 0, worldObjects[3].life = 1; // whole floor
    // The camera target is kept as an object; once that object becomes active, cameraTargetActor
    // must hold its slot.
    cameraTargetObject = 3;
    updateActorsInRoom();
    EXPECT_GE(worldObjects[0].actorIndex, 0);
    EXPECT_EQ(worldObjects[1].actorIndex, -1);
    EXPECT_EQ(worldObjects[2].actorIndex, -1);
    ASSERT_GE(worldObjects[3].actorIndex, 0);
    EXPECT_EQ(cameraTargetActor, worldObjects[3].actorIndex);
    const Actor& a = actors[worldObjects[0].actorIndex];
    EXPECT_EQ(a.worldObjectIndex, 0);
    EXPECT_EQ(a.testCol, 1);
    EXPECT_EQ(a.life, 1);
    // The object's floor changes through its actor: removed at the next pass.
    actors[worldObjects[3].actorIndex].floor = 4;
    // The slot is kept because the object's own actorIndex no longer leads to it after the
    // removal.
    const int slot = worldObjects[3].actorIndex;
    updateActorsInRoom();
    EXPECT_EQ(actors[slot].worldObjectIndex, -1);
    EXPECT_EQ(worldObjects[3].floor, 4);
}

TEST(Actors, LaterGamesActivateSeenObjectsWithABodyWithoutTheirLife) {
    WorldFolder world(VELD3);
    useBodies(world, {bodyEntry({-10, 10, -10, 0, -10, 10})});
    twoRoomFloor();
    worldObjects = {objectAt(0, 1, 0, 0, 0), objectAt(0, 1, 0, 0, 0)};
    worldObjects[0].lifeMode = 0;
    worldObjects[0].body = 0;
    worldObjects[1].lifeMode = 0; // no body: never active
    updateActorsInRoom();
    ASSERT_GE(worldObjects[0].actorIndex, 0);
    // The pass itself sets mode 4, in the object and in its actor, for an object that is active
    // only because it is seen and has a body. Such an actor goes again as soon as its room is out
    // of view, although it is still on the current floor.
    EXPECT_EQ(worldObjects[0].lifeMode, 4);
    EXPECT_EQ(actors[worldObjects[0].actorIndex].lifeMode, 4);
    EXPECT_EQ(worldObjects[1].actorIndex, -1);
    // The camera no longer shows room 1.
    floorCameras[0].roomViews.pop_back();
    const int slot = worldObjects[0].actorIndex;
    updateActorsInRoom();
    EXPECT_EQ(actors[slot].worldObjectIndex, -1);
}

// Objects become active inside another actor's step (a room change through a link, a redraw):
// the new actor gets its track, and the actor whose step it is stays the current one.
TEST(Actors, ActivationSetsUpTheNewActorAndKeepsTheCurrentOne) {
    for (const int game : {VELD1, PIMB, VELD2, ORVANE}) {
        SCOPED_TRACE(testing::Message() << "game " << game);
        resetWorld(game);
        twoRoomFloor();
        worldObjects = {objectAt(0, 0, 0, 0, 0)};
        WorldObject& o = worldObjects[0];
        o.lifeMode = 1, o.life = 1;
        o.trackMode = 2, o.trackNumber = 5;
        // With index -2 the stepping actor belongs to no world object, so the only activation in
        // this pass is that of object 0.
        Actor& stepping = placeTestActor(9, -2, 0, 0, 0, 0, ZV{});
        stepping.life = stepping.lifeMode = 1; // stays where it is
        stepping.trackMode = 0;
        currentActorIndex = 9;
        currentActor = &stepping;
        updateActorsInRoom();
        ASSERT_GE(o.actorIndex, 0);
        // setTrackMode works on `currentActor`, so the activation has to make the new actor
        // current for a while and then put the old one back. If it did not switch, the stepping
        // actor would get mode 2; if it did not switch back, the rest of its step would work on
        // the new actor.
        EXPECT_EQ(actors[o.actorIndex].trackMode, 2);
        EXPECT_EQ(actors[o.actorIndex].trackNumber, 5);
        EXPECT_EQ(currentActorIndex, 9);
        EXPECT_EQ(currentActor, &stepping);
        EXPECT_EQ(stepping.trackMode, 0);
    }
}

TEST(Actors, TheDrawListHoldsSeenActorsWithABody) {
    resetWorld(VELD3);
    twoRoomFloor();
    RoomView& view1 = floorCameras[0].roomViews[1];
    view1.visibilityRects = {Rect{-100, -100, 100, 100}};
    placeTestActor(0, 0, 0, 0, 0, 0, ZV{}).body = 1;   // a view without rectangles: not seen here
    placeTestActor(1, 1, 1, 50, 0, 50, ZV{}).body = 1; // inside the rectangle
    placeTestActor(2, 2, 1, 500, 0, 0, ZV{}).body = 1; // outside it
    placeTestActor(3, 3, 1, 0, 0, 0, ZV{});            // no body
    // Cleared so that the drawn flag found below can only come from buildVisibleActorList.
    actors[1].flags = 0;
    buildVisibleActorList();
    ASSERT_EQ(visibleActorCount, 1);
    EXPECT_EQ(visibleActors[0], 1);
    EXPECT_TRUE(actors[1].flags & kActorDrawn);
    // Actor 2 still stands at x = 500, outside the rectangle that ends at 100. The count of 2 also
    // shows that the list is built anew at each call and not added to.
    cameraTargetActor = 2; // the camera target is always seen
    buildVisibleActorList();
    ASSERT_EQ(visibleActorCount, 2);
    EXPECT_EQ(visibleActors[1], 2);
    // Actors 0, 1 and 2 are listed whatever the rectangles say; actor 3 stays out, as it has no
    // body.
    gameId = VELD1; // the first game sees every actor of the camera's rooms
    buildVisibleActorList();
    EXPECT_EQ(visibleActorCount, 3);
}

TEST(Actors, TheSpinOffLooksBeyondTheCurrentRoom) {
    resetWorld(PIMB);
    twoRoomFloor(); // camera 0 sees room 0 (no rectangles) and room 1; room 2 has no view
    floorCameras[0].roomViews[1].visibilityRects = {Rect{-100, -100, 100, 100}};
    addRoom(200, 0, 0);
    struct Case {
        const char* what;
        int room, x, stepX;
        ZV box;
        bool hybrid, cameraTarget, seen;
    } cases[] = {
        {"current room", 0, 5000, 0, ZV{}, false, false, true},
        {"hybrid in the current room, view without rectangles", 0, 5000, 0, ZV{}, true, false, true},
        {"room without a view", 2, 5000, 0, ZV{}, false, false, true},
        {"hybrid in a room without a view", 2, 5000, 0, ZV{}, true, false, false},
        {"inside a rectangle", 1, 50, 0, ZV{}, false, false, true},
        {"outside, its box reaching into a rectangle", 1, 500, 0, ZV{-450, 0, -100, 0, -10, 10}, false, false, true},
        {"outside, box too", 1, 500, 0, ZV{-10, 10, -100, 0, -10, 10}, false, false, false},
        {"stepping out of the rectangle", 1, 90, 20, ZV{-10, 10, -100, 0, 1000, 1010}, false, false, false},
        {"hybrid: its step does not count", 1, 90, 20, ZV{-10, 10, -100, 0, 1000, 1010}, true, false, true},
        {"camera target outside: no exception in this game", 1, 500, 0, ZV{-10, 10, -100, 0, -10, 10}, false, true, false},
    };
    for (const Case& c : cases) {
        Actor& a = placeTestActor(0, 0, c.room, c.x, 0, 0, c.box);
        a.stepX = int16_t(c.stepX);
        a.flags = c.hybrid ? kActorHybrid : 0;
        // Every case uses slot 0 again, so 0 makes the actor under test the camera target and -1
        // means that there is none.
        cameraTargetActor = c.cameraTarget ? 0 : -1;
        EXPECT_EQ(isActorInCameraView(a), c.seen) << c.what;
    }
}

TEST(Actors, ObjectsOfSeenRoomsComeAndGoWithTheCameraRoomList) {
    struct Case {
        int game;
        // Without a script (life -1), an object of mode 0 follows the rooms in view. With one,
        // mode 0 would keep it active on the whole floor, so the cases with a script use mode 2 or
        // 3.
        int16_t life, lifeMode;
    } cases[] = {
        {VELD1, -1, 0},                                // no script
        {VELD1, 1, 2},                                 // the first games' mode of the seen rooms
        {PIMB, -1, 0},  {PIMB, 1, 2},   {VELD2, 1, 3}, // the later games' mode of the seen rooms
        {VELD3, 1, 3},  {ORVANE, 1, 3},
    };
    for (const Case& c : cases) {
        resetWorld(c.game);
        twoRoomFloor(); // room 0 is the current room, camera 0 sees rooms 0 and 1
        addRoom(200, 0, 0);
        addRoom(300, 0, 0);
        rooms[0].sceneZones = {makeBox(0, 10, 0, 10, 0, 10, kZoneRoomLink, 2)}; // room 0 leads to room 2
        worldObjects = {objectAt(0, 1, 0, 0, 0), objectAt(0, 2, 0, 0, 0), objectAt(0, 3, 0, 0, 0)};
        for (WorldObject& o : worldObjects) {
            o.life = c.life;
            o.lifeMode = c.lifeMode;
        }
        const std::string game = "game " + std::to_string(c.game) + " life " + std::to_string(c.life);
        // The activation goes by the list of rooms built here, so the list has to be rebuilt
        // before each pass, also after the camera's views change below.
        buildCameraRoomList();
        updateActorsInRoom();
        ASSERT_GE(worldObjects[0].actorIndex, 0) << game << ": a room the camera sees";
        ASSERT_GE(worldObjects[1].actorIndex, 0) << game << ": a room linked to the current one";
        EXPECT_EQ(worldObjects[2].actorIndex, -1) << game << ": a room out of view";
        const int seenSlot = worldObjects[0].actorIndex;
        EXPECT_EQ(actors[seenSlot].lifeMode, c.lifeMode) << game;

        floorCameras[0].roomViews.pop_back(); // the camera no longer shows room 1
        buildCameraRoomList();
        updateActorsInRoom();
        EXPECT_EQ(actors[seenSlot].worldObjectIndex, -1) << game;
        EXPECT_EQ(worldObjects[0].actorIndex, -1) << game;
        // Room 2 is in the list through the link from the current room and not through the camera,
        // so its object stays active when the camera loses room 1.
        EXPECT_GE(worldObjects[1].actorIndex, 0) << game;
    }
}

TEST(Actors, InterpolatedAngleTakesTheShortWay) {
    Interpolation turn;
    setGameClock(1000);
    // From 1000 to 20 the short way leads up through 1024, the full turn: 44 units in 44 ticks, so
    // one unit per tick and 1022 after 22 ticks.
    startInterpolation(1000, 20, 44, turn);
    setGameClock(1022);
    EXPECT_EQ(getInterpolatedAngle(turn), 1000 + 22);
    setGameClock(1045);
    // After 45 ticks the 44 are over: the result is the target as given, 20 and not 1044, and a
    // duration of 0 marks the turn as ended.
    EXPECT_EQ(getInterpolatedAngle(turn), 20);
    EXPECT_EQ(turn.duration, 0);
    EXPECT_EQ(getTrackDistance(0, 0, 30000, 30000), 60000 - 65536); // 16-bit as the games kept it
    EXPECT_EQ(getTrackDistance(10, -10, -10, 10), 40);
}

TEST(Actors, TrackModesAndAnimationStops) {
    resetWorld(ORVANE);
    currentActor = &actors[0];
    currentActor->trackPosition = 9;
    // Modes 3 and 6 take the number they are given; mode 3 also starts the track again at position
    // 0, and mode 6 clears the mark to -1. Mode 1 leaves the number alone, so 7 is still there
    // after the call with 9.
    setTrackMode(3, 4);
    EXPECT_EQ(actors[0].trackNumber, 4);
    EXPECT_EQ(actors[0].trackPosition, 0);
    setTrackMode(6, 7);
    EXPECT_EQ(actors[0].trackNumber, 7);
    EXPECT_EQ(actors[0].mark, -1);
    setTrackMode(1, 9);
    EXPECT_EQ(actors[0].trackNumber, 7);
    actors[0].flags = kActorAnimated;
    // Stopping replaces the animated flag by the two that keep the actor on screen at rest.
    stopActorAnimation(0);
    EXPECT_EQ(actors[0].flags, kActorStaysAnimated | kActorDrawn);
}
