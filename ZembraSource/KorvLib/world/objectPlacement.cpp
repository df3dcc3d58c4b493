// World objects put at another's place, dropped in front of their holder, landed after a throw,
// taken into the inventory and taken out of the world.
#include "world/objectPlacement.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "world/actor.h"
#include "world/collision.h"
#include "world/collisionBoxes.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/sinTable.h"
#include "world/world.h"
#include "world/worldObject.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"

#include <algorithm>
#include <cstdio>

namespace {

// The actor of a world object, or null; the slot must point back at the object.
Actor* actorOf(const WorldObject& object) {
    // The index comes from the object's address, so the reference must be to an element of
    // worldObjects; a copy would give a meaningless index.
    const int index = int(&object - worldObjects.data());
    // An object can hold the number of a slot that now serves another object. Checking the way
    // back keeps callers from moving or removing the wrong actor.
    if (!isActorInUse(object.actorIndex) || actors[object.actorIndex].worldObjectIndex != index)
        return nullptr;
    return &actors[object.actorIndex];
}

Body* bodyOf(int body) { return body >= 0 && listBody ? listBody->getBody(body) : nullptr; }

bool hitsHardBox(const ZV& box, int room) { return zvHitsRoomHardBox(box, room) > 0; }

ZV boxAt(const ZV& relative, int x, int y, int z) {
    ZV box = relative;
    moveZv(box, x, y, z);
    return box;
}

// The number of world objects that the busiest camera of the room shows on the floor.
int crowdOfRoom(int floor, int room) {
    const Room* r = findRoom(room);
    int largest = 0;
    if (!r)
        return 0;
    for (uint16_t c : r->cameras) {
        if (c >= floorCameras.size())
            continue;
        // The count is summed over all views of one camera, and the largest camera sum is the
        // result: views of rooms with 3 and 4 objects give 7.
        int count = 0;
        for (const RoomView& view : floorCameras[c].roomViews)
            for (const WorldObject& o : worldObjects)
                if (o.floor == floor && o.room == view.room)
                    ++count;
        largest = std::max(largest, count);
    }
    return largest;
}

} // namespace

void placeActor(Actor& actor, int room, int floor, int x, int y, int z, int worldX, int worldY, int worldZ, int alpha, int beta,
                int gamma) {
    // The box is shifted by the difference between the new place and the old one, step offset
    // included, so this must come before roomX and stepX are overwritten. With roomX 100, stepX 20
    // and x 300 it moves by 180.
    moveZv(actor.zv, x - (actor.roomX + actor.stepX), y - (actor.roomY + actor.stepY), z - (actor.roomZ + actor.stepZ));
    actor.worldX = int16_t(worldX);
    actor.worldY = int16_t(worldY);
    actor.worldZ = int16_t(worldZ);
    actor.roomX = int16_t(x);
    actor.roomY = int16_t(y);
    actor.roomZ = int16_t(z);
    actor.room = int16_t(room);
    actor.floor = int16_t(floor);
    actor.alpha = int16_t(alpha);
    actor.beta = int16_t(beta);
    actor.gamma = int16_t(gamma);
    actor.stepX = actor.stepY = actor.stepZ = 0;
    // An actor without a world object has no flags to update here.
    if (actor.worldObjectIndex >= 0 && actor.worldObjectIndex < int(worldObjects.size())) {
        WorldObject& o = worldObjects[size_t(actor.worldObjectIndex)];
        o.foundFlag |= kFoundPlaced;
        o.flags |= kActorPlaced;
    }
}

void PutAt(int object, int target) {
    if (!isWorldObject(object, "PutAt") || !isWorldObject(target, "PutAt"))
        return;
    removeFromInventory(object);
    WorldObject& o = worldObjects[size_t(object)];
    const WorldObject& t = worldObjects[size_t(target)];
    int x, y, z, wx, wy, wz, alpha, beta, gamma, room, floor;
    // While the target has an actor, its place is read from the actor, which keeps separate room
    // and world coordinates. Without one, the object's stored place serves for both.
    if (const Actor* a = actorOf(t)) {
        std::printf("[MAIN] PutAt: world object %d placed at object %d (x=%d y=%d z=%d room=%d)%s\n", object, target, a->roomX,
                    a->roomY, a->roomZ, a->room, actorOf(o) ? " (already in the room, actor moved)" : "");
        x = a->roomX, y = a->roomY, z = a->roomZ;
        wx = a->worldX, wy = a->worldY, wz = a->worldZ;
        alpha = a->alpha, beta = a->beta, gamma = a->gamma, room = a->room, floor = a->floor;
    } else {
        x = wx = t.x, y = wy = t.y, z = wz = t.z;
        alpha = t.alpha, beta = t.beta, gamma = t.gamma, room = t.room, floor = t.floor;
    }
    // An object already in the room is moved through its actor, so its collision box goes along.
    // Its own stored coordinates are not written on this path.
    if (Actor* a = actorOf(o)) {
        placeActor(*a, room, floor, x, y, z, wx, wy, wz, alpha, beta, gamma);
        return;
    }
    o.x = int16_t(x), o.y = int16_t(y), o.z = int16_t(z);
    o.room = int16_t(room), o.floor = int16_t(floor);
    o.alpha = int16_t(alpha), o.beta = int16_t(beta), o.gamma = int16_t(gamma);
    o.foundFlag |= kFoundPlaced;
    o.flags |= kActorPlaced;
}

bool findDropPlace(const Actor& holder, int body, int& x, int& y, int& z) {
    const Body* b = bodyOf(body);
    if (!b)
        return false;
    ZV normal;
    getNormalZv(*b, normal);
    ZV box;
    bool found = false;
    // Steps away from the holder 10 units at a time, up to 1500, until the object's box no longer
    // overlaps the holder's. That first clear distance is the one candidate: if a hard box or
    // another actor is in the way there, the drop is refused and no farther point is tried.
    for (int d = 0; d <= 1500 && !found; d += 10) {
        int32_t turnedZ = 0, turnedX = 0;
        rotatePoint(holder.beta - 256, d, 0, &turnedZ, &turnedX);
        x = holder.roomX + turnedX;
        y = holder.roomY;
        z = holder.roomZ + turnedZ;
        box = boxAt(normal, x, y, z);
        found = !zvOverlap(box, holder.zv);
    }
    if (!found || hitsHardBox(box, holder.room))
        return false;
    for (const Actor& other : actors) {
        if (other.worldObjectIndex == -1 || (other.flags & kActorPlaced))
            continue;
        // Each actor is tested against a fresh copy of the box, shifted into that actor's room
        // coordinates. Shifting the box itself would add up the offsets of several rooms.
        ZV moved = box;
        if (other.room != holder.room)
            moveZvToRoom(moved, holder.room, other.room);
        if (zvOverlap(moved, other.zv))
            return false;
    }
    return true;
}

void Drop(int object, int holder) {
    if (!isWorldObject(object, "Drop") || !isWorldObject(holder, "Drop"))
        return;
    const Actor* h = actorOf(worldObjects[size_t(holder)]);
    if (!h)
        return;
    int x = 0, y = 0, z = 0;
    // Both refusals come before removeFromInventory, so an object that finds no place stays with
    // its holder.
    if (crowdOfRoom(h->floor, h->room) > 46 || !findDropPlace(*h, worldObjects[size_t(object)].body, x, y, z)) {
        std::printf("[MAIN] Drop: no room for world object %d by object %d\n", object, holder);
        return;
    }
    removeFromInventory(object);
    std::printf("[MAIN] Drop: world object %d by object %d at x=%d y=%d z=%d room=%d\n", object, holder, x, y, z, h->room);
    WorldObject& o = worldObjects[size_t(object)];
    o.x = int16_t(x), o.y = int16_t(y), o.z = int16_t(z);
    o.alpha = o.beta = o.gamma = 0;
    o.flags = 0x184;
    o.foundFlag |= kFoundPlaced;
    o.floor = h->floor;
    o.room = h->room;
}

// Moves a cube along the heading in steps as long as its own side, so that successive cubes leave
// no gap on a straight line, for at most 1999 steps. Returns the slot of the first actor touched,
// or -1 for a hard box, the outer limits or the end of the steps. The stop point is left in
// rotatedX, rotatedY and rotatedZ for the caller. The thrower's own slot is skipped.
int32_t traceThrow(int slot, int x, int y, int z, int angle, int room, int halfSize, int verticalAngle) {
    ZV box{x - halfSize, x + halfSize, y - halfSize, y + halfSize, z - halfSize, z + halfSize};
    int32_t dy = 0, dx = 0, dz = 0, unused = 0;
    // Without a vertical angle dy stays 0: the flight is level, and the height limits below are
    // not applied.
    if (verticalAngle != 0)
        rotatePoint(verticalAngle, 2 * halfSize, 0, &unused, &dy);
    rotatePoint(angle, 2 * halfSize, 0, &dz, &dx);
    int32_t px = x, py = y, pz = z;
    // x and z are taken from the step before the stop, where the cube was not yet touching
    // anything; y is that of the current step.
    auto stopWith = [&](int32_t result, int32_t lastX, int32_t lastZ) {
        rotatedX = lastX;
        rotatedY = py;
        rotatedZ = lastZ;
        return result;
    };
    for (int step = 0; step < 1999; ++step) {
        const int32_t lastX = px, lastZ = pz;
        px += dx, py += dy, pz += dz;
        moveZv(box, dx, dy, dz);
        if (px < -20000 || px > 20000 || pz < -20000 || pz > 20000 || (dy != 0 && (py < -20000 || py > 0)))
            return stopWith(-1, lastX, lastZ);
        for (int other = 0; other < kActorSlots; ++other) {
            const Actor& a = actors[other];
            if (other == slot || a.worldObjectIndex == -1 || (a.flags & kActorTestCol))
                continue;
            ZV moved = box;
            if (a.room != room)
                moveZvToRoom(moved, room, a.room);
            if (zvOverlap(moved, a.zv))
                return stopWith(other, lastX, lastZ);
        }
        if (hitsHardBox(box, room))
            return stopWith(-1, lastX, lastZ);
    }
    // The steps ran out without a hit. One step is taken back so that the result follows the same
    // rule as the other exits.
    return stopWith(-1, px - dx, pz - dz);
}

void Throw(int x, int z) {
    Actor& actor = *currentActor;
    std::printf("[MAIN] Throw: object %d (world %d) stopped at x=%d z=%d room=%d roomY=%d\n", currentActorIndex,
                actor.worldObjectIndex, x, z, actor.room, actor.roomY);
    // Rounds the height to a multiple of 2000 towards zero: -3500 becomes -2000. Heights are
    // negative above 0, so adding to y goes down.
    int y = actor.roomY / 2000 * 2000;
    ZV normal;
    if (const Body* b = bodyOf(actor.body))
        getNormalZv(*b, normal);
    else
        getDefaultZv(normal);
    int px = x, pz = z, d = 0;
    auto pointAt = [&](int distance, int& outX, int& outZ) {
        // Adding 512, half a turn, makes the search run back from the stop point, against the
        // actor's heading.
        rotateStep(0, distance, actor.beta + 512);
        outX = x + rotatedX;
        outZ = z + rotatedZ;
    };
    bool gaveUp = false;
    // Looks for a free landing spot. A blocked box moves 100 units farther back; a free one with
    // nothing 100 units beneath it goes down 2000 and is tested again at the same distance. From y
    // = -4000 in open space it passes -2000 and ends at 0, because -500 and lower down needs no
    // support.
    for (;;) {
        pointAt(d, px, pz);
        if (hitsHardBox(boxAt(normal, px, y, pz), actor.room)) {
            d += 100;
            if (d > 20000) {
                gaveUp = true;
                break;
            }
            continue;
        }
        if (y >= -500 || hitsHardBox(boxAt(normal, px, y + 100, pz), actor.room))
            break;
        y += 2000;
    }
    // Prefers a spot, up to 2000 units farther back, where a box as tall as the camera target also
    // fits. If there is none, the spot found above stands.
    if (!gaveUp && isActorInUse(cameraTargetActor)) {
        const ZV& target = actors[cameraTargetActor].zv;
        const int height = target.y2 - target.y1;
        for (int i = d; i <= d + 2000; i += 100) {
            int qx = 0, qz = 0;
            pointAt(i, qx, qz);
            ZV box = boxAt(normal, qx, y, qz);
            // Raises the top of the box where the target is taller than the object: a box from
            // -100 to 0 with a target height of 1700 is tested from -1700 to 0.
            box.y1 = std::min(box.y1, box.y2 - height);
            if (!hitsHardBox(box, actor.room)) {
                px = qx, pz = qz, d = i;
                break;
            }
        }
    }
    std::printf("[MAIN] Throw: placed at x=%d y=%d z=%d (searched %d units back from the stop point%s)\n", px, y, pz, d,
                d > 20000 ? ", gave up: no free spot found" : "");
    actor.roomX = actor.worldX = int16_t(px);
    actor.roomY = actor.worldY = int16_t(y);
    actor.roomZ = actor.worldZ = int16_t(pz);
    actor.stepX = actor.stepZ = 0;
    actor.animActionType = 0;
    actor.moveState = 0;
    actor.gamma = 0;
    // The box is built anew from the body's normal box instead of being shifted, so nothing of the
    // box used in flight remains.
    actor.zv = boxAt(normal, px, y, pz);
    if (actor.worldObjectIndex >= 0 && actor.worldObjectIndex < int(worldObjects.size())) {
        WorldObject& o = worldObjects[size_t(actor.worldObjectIndex)];
        // The thrown mark is cleared and the placed mark set in one write, which ends the object's
        // flight.
        o.foundFlag = uint16_t((o.foundFlag | kFoundPlaced) & ~kFoundThrown);
    }
    stopActorAnimation(currentActorIndex);
}

void takeObject(int object) {
    if (!isWorldObject(object, "takeObject"))
        return;
    const int list = currentInventory & 1;
    const int capacity = std::min(getInventoryCapacity(), kInventoryListSize);
    // With a full list the object stays where it is and its found life is not run.
    if (inventoryCounts[list] >= capacity)
        return;
    // An object already in the list is not entered twice, but its found life still runs and it
    // still leaves the world.
    if (findInInventory(object) < 0) {
        int16_t* items = inventories[list];
        const int count = std::max<int>(inventoryCounts[list], 0);
        // Moves the entries up by one so that the newest object comes first. With 3 entries, items
        // 2, 1 and 0 go to 3, 2 and 1, from the top down so that none is overwritten before it is
        // copied.
        for (int i = std::min(count, capacity - 1); i > 0; --i)
            items[i] = items[i - 1];
        items[0] = int16_t(object);
        inventoryCounts[list] = int16_t(count + 1);
    }
    // These two values are put back after the found life, so whatever it does to them does not
    // outlast the taking.
    const int16_t savedShake = shakeAmplitude;
    const int16_t savedWater = LM_WATER;
    currentAction = 0x800;
    processFoundLife(object);
    shakeAmplitude = savedShake;
    LM_WATER = savedWater;
    WorldObject& o = worldObjects[size_t(object)];
    if (actorOf(o))
        removeActor(o.actorIndex);
    // Written after the life and the removal of the actor, so the object ends up on no floor and
    // in no room whatever those calls stored in it.
    o.floor = o.room = -1;
    o.foundFlag = uint16_t((o.foundFlag & ~kFoundPlaced) | kFoundHeld);
}

void deleteObject(int object) {
    if (!isWorldObject(object, "deleteObject"))
        return;
    WorldObject& o = worldObjects[size_t(object)];
    if (actorOf(o)) {
        Actor& a = actors[o.actorIndex];
        // The actor is taken off floor and room here, and its slot is not released through
        // removeActor as takeObject does. Its drawn rectangle is given up if it had one.
        a.floor = a.room = -1;
        if (a.flags & kActorDrawn)
            releaseDrawnRect(o.actorIndex);
    }
    o.floor = o.room = -1;
    removeFromInventory(object);
}
