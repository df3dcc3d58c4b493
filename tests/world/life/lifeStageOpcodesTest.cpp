// STAGE and CAMERA_TARGET: the actor's new place, its re-basing on the current room, and the floor
// and room changes asked of the game loop.
#include "lifeWorld.h"

#include "world/floor.h"
#include "world/life/lifeOpcodes.h"

namespace {

// Two rooms on floor 1; room 0 is current.
struct StageWorld : LifeWorld {
    // Copied before the constructor's body replaces the rooms. The base world does not save them,
    // so the destructor here has to put them back.
    std::vector<Room> previousRooms = rooms;
    explicit StageWorld(int game) : LifeWorld(game) {
        rooms.assign(2, Room{});
        // Room places count in steps of ten actor units, and y and z are subtracted where x is
        // added: an actor in room 1 shifts by +30, -20 and +40 when based on room 0.
        rooms[1].worldX = 3, rooms[1].worldY = 2, rooms[1].worldZ = -4;
        currentFloor = 1;
        currentRoom = 0;
        changeFloorRequested = changeRoomRequested = 0;
        // Values that no request in these tests writes, so a test can tell that nothing was asked.
        newFloor = newRoom = -1;
        cameraTargetObject = kSelf;
        cameraTargetActor = 0;
        Actor& self = addActor(0, kSelf);
        self.floor = 1, self.room = 0;
        self.roomX = 100, self.roomY = 0, self.roomZ = 200;
        // A step still under way counts as part of the old place: x stands at 100 + 10 = 110, so a
        // move to 300 shifts the box by 190.
        self.stepX = 10, self.stepY = 0, self.stepZ = -10;
        self.zv = ZV{50, 150, -100, 0, 150, 250};
        self.hardMat = 6;
        // Slot 6 differs from the object's own number, 4, so a mix-up of actor slot and world
        // object would show.
        Actor& other = addActor(6, kOther);
        other.floor = 1, other.room = 1;
        // This object has no actor, so its floor and room can come only from the world object
        // itself.
        worldObjects[kLoose].floor = 2, worldObjects[kLoose].room = 0;
    }
    ~StageWorld() {
        rooms = previousRooms;
        changeFloorRequested = changeRoomRequested = 0;
        cameraTargetObject = -1;
        cameraTargetActor = -1;
    }
    // Runs a single STAGE as the script of the actor in the given slot; x, y and z are places
    // within the given room.
    std::string stage(int slot, int floor, int room, int x, int y, int z) {
        LifeAssembler a(gameId);
        a.op(LM_STAGE).word(floor).word(room).word(x).word(y).word(z).end();
        load({a});
        return run(0, slot);
    }
};

TEST(LifeStageOpcodes, StageMovesTheActorAndItsBoxAndDropsItsStep) {
    for (int game : {0, 2}) {
        StageWorld world(game);
        world.stage(0, 1, 0, 300, -20, 100);
        const Actor& a = actors[0];
        EXPECT_EQ(a.roomX, 300);
        EXPECT_EQ(a.worldX, 300);
        EXPECT_EQ(a.roomY, -20);
        EXPECT_EQ(a.worldZ, 100);
        EXPECT_EQ(a.stepX, 0);
        EXPECT_EQ(a.stepZ, 0);
        // moved by the new place less the old place plus the step: x +190, y -20, z -90
        EXPECT_EQ(a.zv.x1, 240);
        // The far side moves by the same amount as the near one, 150 + 190 = 340, so the box keeps
        // its size.
        EXPECT_EQ(a.zv.x2, 340);
        EXPECT_EQ(a.zv.y1, -120);
        EXPECT_EQ(a.zv.z1, 60);
        EXPECT_EQ(a.zv.z2, 160);
        // The first game leaves this field as it was, while the second clears it to -1.
        EXPECT_EQ(a.hardMat, game == 0 ? 6 : -1) << game;
        EXPECT_EQ(changeFloorRequested, 0);
        EXPECT_EQ(changeRoomRequested, 0);
    }
}

TEST(LifeStageOpcodes, TheCamerasActorAsksForTheFloorOrRoomChange) {
    struct Case {
        int floor, room, floorRequest, roomRequest, newFloorWanted, newRoomWanted;
    };
    // A new room on the same floor asks for the room alone and leaves newFloor at -1. A new floor
    // sets both numbers but raises only the floor request. The current room asks for nothing.
    const Case cases[] = {{1, 1, 0, 1, -1, 1}, {3, 2, 1, 0, 3, 2}, {1, 0, 0, 0, -1, -1}};
    for (const Case& c : cases) {
        StageWorld world(1);
        world.stage(0, c.floor, c.room, 10, 0, 10);
        EXPECT_EQ(changeFloorRequested, c.floorRequest) << c.floor << " " << c.room;
        EXPECT_EQ(changeRoomRequested, c.roomRequest) << c.floor << " " << c.room;
        EXPECT_EQ(newFloor, c.newFloorWanted);
        EXPECT_EQ(newRoom, c.newRoomWanted);
        // Re-basing from room 1 would have given 10 + 30 = 40.
        EXPECT_EQ(actors[0].worldX, 10) << "the camera's actor is not re-based";
    }
}

TEST(LifeStageOpcodes, AnotherActorInAnotherRoomIsReBasedOnTheCurrentRoom) {
    StageWorld world(3);
    // Slot 6 is not the camera's actor, so its move re-bases the world place and asks for no room
    // change.
    world.stage(6, 1, 1, 100, 50, 200);
    const Actor& a = actors[6];
    EXPECT_EQ(a.roomX, 100);
    EXPECT_EQ(a.worldX, 100 + 30);
    EXPECT_EQ(a.worldY, 50 - 20);
    EXPECT_EQ(a.worldZ, 200 + 40);
    EXPECT_EQ(changeRoomRequested, 0);
}

TEST(LifeStageOpcodes, CameraTargetFollowsAnActorOrAnObjectWithoutOne) {
    struct Case {
        int game, object, otherRoom;
        int16_t targetActor;
        int floorRequest, roomRequest, wantedFloor, wantedRoom;
    };
    // In the last row the camera's actor stays 0, because the object has none to offer, while the
    // object's floor 2 and room 0 are asked for.
    const Case cases[] = {
        {1, kSelf, 1, 0, 0, 0, -1, -1},  // already the target: nothing at all
        {1, kOther, 1, 6, 0, 1, -1, 1},  // an actor in another room of the floor
        {1, kOther, 0, 6, 0, 0, -1, -1}, // an actor in the current room
        {1, kLoose, 1, 0, 1, 0, 2, 0},   // an object without actor on another floor
    };
    for (const Case& c : cases) {
        StageWorld world(c.game);
        // Matters only to the rows that aim at kOther; the other two do not look at this actor.
        actors[6].room = int16_t(c.otherRoom);
        LifeAssembler a(c.game);
        a.op(LM_CAMERA_TARGET).word(c.object).end();
        world.load({a});
        world.run(0);
        EXPECT_EQ(cameraTargetObject, c.object);
        EXPECT_EQ(cameraTargetActor, c.targetActor) << c.object;
        EXPECT_EQ(changeFloorRequested, c.floorRequest) << c.object;
        EXPECT_EQ(changeRoomRequested, c.roomRequest) << c.object;
        EXPECT_EQ(newFloor, c.wantedFloor) << c.object;
        EXPECT_EQ(newRoom, c.wantedRoom) << c.object;
    }
}

TEST(LifeStageOpcodes, CameraTargetOnAnActorOnAnotherFloorAsksOnlyInTheLaterGames) {
    // With the target on floor 5, the first game switches to its actor and asks for nothing, while
    // the fifth asks for the floor and keeps the old actor.
    for (int game : {0, 4}) {
        StageWorld world(game);
        actors[6].floor = 5;
        LifeAssembler a(game);
        // Object 77 lies beyond the twelve of this world. It is logged and skipped, and the result
        // of the first instruction stands.
        a.op(LM_CAMERA_TARGET).word(kOther).op(LM_CAMERA_TARGET).word(77).end();
        world.load({a});
        const std::string log = world.run(0);
        EXPECT_EQ(changeFloorRequested, game == 0 ? 0 : 1) << game;
        EXPECT_EQ(cameraTargetActor, game == 0 ? 6 : 0) << game;
        EXPECT_TRUE(contains(log, "[LIFE] CAMERA_TARGET: world object 77 out of bounds (size 12)")) << log;
    }
}

} // namespace
