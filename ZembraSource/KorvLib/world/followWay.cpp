// The fifth game's pursuers: the next point of the way map toward the target, and the turn to it.
#include "world/trackMovement.h"
#include "world/world.h"

#include "platform/platform.h"
#include "world/gameState.h"

#include <cstdio>

// Steers the current actor toward the object numbered in its trackNumber. Both positions become
// way-map cells, findPursuitWay gives the number of legs and the next cell, and that cell is
// turned back into room units for turnTowardPoint. Turning and moving stop when the target has no
// actor in use or either room cannot be found. With zero legs the previous goal stays and the
// actor still turns toward it.
void followWay() {
    Actor& a = *currentActor;
    const int object = a.trackNumber;
    const int targetSlot = object >= 0 && object < int(worldObjects.size()) ? worldObjects[size_t(object)].actorIndex : -1;
    const Room* ownRoom = findRoom(a.room);
    const Room* targetRoom = isActorInUse(targetSlot) ? findRoom(actors[targetSlot].room) : nullptr;
    if (!isActorInUse(targetSlot) || a.room < 0 || actors[targetSlot].room < 0 || !ownRoom || !targetRoom) {
        a.turnState = a.moveState = 0;
        return;
    }
    const Actor& target = actors[targetSlot];
    // Cells of the way map: 8 units of tens of room units.
    const int fromX = (a.roomX / 10 + ownRoom->worldX) >> 3;
    const int fromZ = (ownRoom->worldZ - a.roomZ / 10) >> 3;
    const int toX = (target.roomX / 10 + targetRoom->worldX) >> 3;
    const int toZ = (targetRoom->worldZ - target.roomZ / 10) >> 3;
    int nextX = 0, nextZ = 0;
    const int legs = findPursuitWay(fromX, fromZ, toX, toZ, nextX, nextZ);
    if (legs != a.wayLegCount)
        std::printf("[MAIN] Way of object %d (room %d) to object %d: %s, next point %d,%d\n", a.worldObjectIndex, a.room, object,
                    countedWords(legs, "leg", "legs").c_str(), nextX, nextZ);
    a.wayLegCount = int16_t(legs);
    const bool targetInView = targetSlot == cameraTargetActor || target.room == currentRoom;
    // The goal's reference room and the position compared with it must switch together: targetRoom
    // goes with worldX and worldZ, ownRoom with roomX and roomZ.
    const Room* reference = targetInView ? targetRoom : ownRoom;
    if (legs != 0) {
        // Inverse of the cell formula: with a room worldX of 40, roomX 1230 gives cell (123 + 40)
        // >> 3 = 20, and cell 20 gives (160 - 40) * 10 = 1200.
        a.wayGoalX = int16_t((nextX * 8 - reference->worldX) * 10);
        a.wayGoalZ = int16_t((reference->worldZ - nextZ * 8) * 10);
    }
    const int x = targetInView ? a.worldX : a.roomX;
    const int z = targetInView ? a.worldZ : a.roomZ;
    turnTowardPoint(x, z, a.wayGoalX, a.wayGoalZ, 256, 100);
    a.moveState = 4;
}
