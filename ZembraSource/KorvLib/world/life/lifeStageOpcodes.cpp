// The opcodes that move an actor to another floor or room, and the one that moves the camera's
// target: each asks the game loop for a floor or room change when the camera must follow.
#include "data/data.h"
#include "world/world.h"
#include "world/actor.h"
#include "world/floor.h"
#include "world/gameState.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/worldObject.h"

namespace {

// Only records the destination, so the rest of the caller still sees the old currentFloor and
// currentRoom.
void requestFloorChange(int floor, int room) {
    changeFloorRequested = 1;
    newFloor = floor;
    newRoom = room;
}

void requestRoomChange(int room) {
    changeRoomRequested = 1;
    newRoom = room;
}

} // namespace

void setStage(int32_t floor, int32_t room, int32_t x, int32_t y, int32_t z) {
    if (!currentActor)
        return;
    Actor& a = *currentActor;
    const int16_t oldFloor = a.floor;
    const int16_t oldRoom = a.room;
    a.floor = int16_t(floor);
    a.room = int16_t(room);
    if (gameId != VELD1)
        a.hardMat = -1;
    // The box stands at the room position plus the pending step, so the shift is measured from
    // that sum, before both are overwritten below. With roomX 100, stepX 20 and x 500, dx is 380,
    // and a box edge at 90 moves to 470.
    const int32_t dx = x - (a.roomX + a.stepX);
    const int32_t dy = y - (a.roomY + a.stepY);
    const int32_t dz = z - (a.roomZ + a.stepZ);
    a.zv.x1 += dx, a.zv.x2 += dx;
    a.zv.y1 += dy, a.zv.y2 += dy;
    a.zv.z1 += dz, a.zv.z2 += dz;
    a.roomX = a.worldX = int16_t(x);
    a.roomY = a.worldY = int16_t(y);
    a.roomZ = a.worldZ = int16_t(z);
    a.stepX = a.stepY = a.stepZ = 0;
    // A floor request already carries the room, so the room is compared only when the floor stays
    // the same.
    if (cameraTargetActor == currentActorIndex) {
        if (floor != oldFloor)
            requestFloorChange(floor, room);
        else if (room != oldRoom)
            requestRoomChange(room);
    } else if (room != currentRoom) {
        roomToCurrentRoom(room, a.roomX, a.roomY, a.roomZ, a.worldX, a.worldY, a.worldZ);
    }
}

void lifeStage(LifeRun&) {
    int16_t w[5];
    for (int16_t& word : w)
        word = readLifeWord();
    setStage(w[0], w[1], w[2], w[3], w[4]);
}

void lifeCameraTarget(LifeRun&) {
    // Read before the test, so the cursor moves on even when the target does not change.
    const int16_t object = readLifeWord();
    if (object == cameraTargetObject || !isLifeObject(object, "CAMERA_TARGET"))
        return;
    cameraTargetObject = object;
    const WorldObject& o = worldObjects[size_t(object)];
    if (o.actorIndex >= 0 && o.actorIndex < kActorSlots) {
        const Actor& a = actors[o.actorIndex];
        // cameraTargetActor keeps its value on this path: only the object number and the request
        // are recorded.
        if (gameId != VELD1 && a.floor != currentFloor) {
            requestFloorChange(a.floor, a.room);
            return;
        }
        cameraTargetActor = o.actorIndex;
        if (a.room != currentRoom)
            requestRoomChange(a.room);
        return;
    }
    // Without a valid actor slot, floor and room come from the world object itself.
    if (o.floor != currentFloor)
        requestFloorChange(o.floor, o.room);
    else if (o.room != currentRoom)
        requestRoomChange(o.room);
}
