// Box tests, the slide rule along hard boxes, actor-to-actor tests, the scene-zone step and the
// three-angle rotation of points.
#include "world/collision.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/actor.h"
#include "world/floor.h"
#include "world/gameState.h"
#include "world/sinTable.h"
#include "world/world.h"
#include "world/worldObject.h"
#include "world/collisionBoxes.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// What is left of the step: resolveHardBoxCollision zeroes a component here to stop it, so testing
// several boxes in turn can only narrow the same move.
int16_t moveX = 0, moveZ = 0;
// Filled by zvHitsRoomHardBox; only as many entries as its last return value are current. They
// point into the rooms' own box lists, so they are void once the floor's rooms are read again.
const RoomBox* hardBoxHits[kMaxHardBoxHits] = {};
int32_t stageZoneMemory[50][2] = {};
int32_t rotatedX = 0, rotatedY = 0, rotatedZ = 0;

namespace {
// Until angles are set the sines and cosines below are all 0 and would collapse a point onto the
// origin, so rotatePointByAngles leaves points alone while this is false.
bool rotationSet = false;
int32_t sinA = 0, cosA = 0, sinB = 0, cosB = 0, sinC = 0, cosC = 0;

// Shift of a rotated product as the games did it: arithmetic, then the lowest bit cleared.
int32_t scaleDown(int64_t value) { return int32_t(value >> 15) & ~1; }

// Bounds count as inside, so a point on the shared face of two zones lies in both and list order
// decides which is met first.
bool holdsPoint(const ZV& box, int x, int y, int z) {
    return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2 && z >= box.z1 && z <= box.z2;
}

// Tells on which sides of the box a start position lies, height ignored: 4 or 8 for below or above
// it in x, plus 1 or 2 for z. Touching counts as outside; 0 means the two overlap in both x and z.
// For example, x 0..10 against 10..20 gives 4, and z 0..10 against -30..-5 adds 2, so the code is
// 6.
int sideCode(const ZV& from, const ZV& box) {
    int s = 0;
    if (from.x2 <= box.x1)
        s = 4;
    else if (box.x2 <= from.x1)
        s = 8;
    if (from.z2 <= box.z1)
        s += 1;
    else if (box.z2 <= from.z1)
        s += 2;
    return s;
}

// The else-if pairs in the side codes rule out 3 and 12, so a nonzero code is either one of these
// four or a corner.
bool isSingleSide(int s) { return s == 1 || s == 2 || s == 4 || s == 8; }
bool isCorner(int s) { return s == 5 || s == 6 || s == 9 || s == 10; }

// Sides 1 and 2 face along z and sides 4 and 8 along x, so only the component that crosses the
// face is stopped and the other slides on. Any other code changes nothing.
void cancelBySide(int s) {
    if (s == 1 || s == 2)
        moveZ = 0;
    else if (s == 4 || s == 8)
        moveX = 0;
}

ZV shifted(const ZV& zv, int dx, int dz) {
    ZV moved = zv;
    moveZv(moved, dx, 0, dz);
    return moved;
}
} // namespace

// Because a shared face does not count, an actor standing flush against a box is not held by it.
// Inverted boxes such as the empty box fail these tests against ordinary coordinates.
bool zvOverlap(const ZV& a, const ZV& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2 && a.z1 < b.z2 && b.z1 < a.z2;
}

bool zvTouch(const ZV& a, const ZV& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2 && a.z1 <= b.z2 && b.z1 <= a.z2;
}

// Area shared in the x-z plane; height plays no part. It is computed in 64 bits because the
// product of two wide sides can exceed 32 bits.
int64_t zvOverlapArea(const ZV& a, const ZV& b) {
    const int64_t w = int64_t(std::min(a.x2, b.x2)) - std::max(a.x1, b.x1);
    const int64_t d = int64_t(std::min(a.z2, b.z2)) - std::max(a.z1, b.z1);
    return w > 0 && d > 0 ? w * d : 0;
}

void moveZv(ZV& zv, int dx, int dy, int dz) {
    zv.x1 += dx;
    zv.x2 += dx;
    zv.y1 += dy;
    zv.y2 += dy;
    zv.z1 += dz;
    zv.z2 += dz;
}

// Re-expresses a box in another room's coordinates. Room origins are in units ten times coarser
// than boxes, and x runs against y and z in sign: going from origin 100 to 130 shifts x by -300
// but z by +300. An unknown room leaves the box as it was.
void moveZvToRoom(ZV& zv, int fromRoom, int toRoom) {
    const Room* from = findRoom(fromRoom);
    const Room* to = findRoom(toRoom);
    if (!from || !to)
        return;
    moveZv(zv, -10 * (to->worldX - from->worldX), 10 * (to->worldY - from->worldY), 10 * (to->worldZ - from->worldZ));
}

int zvHitsRoomHardBox(const ZV& zv, int room) {
    const Room* r = findRoom(room);
    int count = 0;
    if (!r)
        return 0;
    for (const RoomBox& box : r->hardBoxes) {
        if (!zvOverlap(zv, box.zv))
            continue;
        hardBoxHits[count++] = &box;
        // The list is full, so further boxes go unreported; testing after the store keeps the
        // index inside the array.
        if (count == kMaxHardBoxHits)
            break;
    }
    return count;
}

// Collects up to three actors whose boxes overlap zv, lowest slots first. The results go into the
// col list of currentActor, even when slot names another actor; slot only selects the one to skip
// and the room zv is measured in.
int findActorCollisions(int slot, const ZV& zv) {
    Actor& self = *currentActor;
    self.col[0] = self.col[1] = self.col[2] = -1;
    const int ownRoom = slot >= 0 && slot < kActorSlots ? actors[slot].room : currentRoom;
    int count = 0;
    for (int other = 0; other < kActorSlots && count < 3; ++other) {
        const Actor& a = actors[other];
        if (other == slot || a.worldObjectIndex == -1)
            continue;
        // A fresh copy for each actor, since the shift into another room's coordinates would
        // otherwise add up from one to the next.
        ZV box = zv;
        if (a.room != ownRoom)
            moveZvToRoom(box, ownRoom, a.room);
        if (zvOverlap(box, a.zv))
            self.col[count++] = int16_t(other);
    }
    return count;
}

// Unlike findActorCollisions this counts mere contact as a meeting, stores nothing and gives only
// the lowest matching slot, or -1.
int findOverlappingActor(int slot) {
    if (slot < 0 || slot >= kActorSlots)
        return -1;
    const Actor& self = actors[slot];
    for (int other = 0; other < kActorSlots; ++other) {
        const Actor& a = actors[other];
        if (other == slot || a.worldObjectIndex == -1)
            continue;
        ZV box = self.zv;
        if (a.room != self.room)
            moveZvToRoom(box, self.room, a.room);
        if (zvTouch(box, a.zv))
            return other;
    }
    return -1;
}

const RoomBox* findSceneZoneAt(int x, int y, int z, int room) {
    const Room* r = findRoom(room);
    if (!r)
        return nullptr;
    for (const RoomBox& zone : r->sceneZones)
        if (holdsPoint(zone.zv, x, y, z))
            return &zone;
    return nullptr;
}

// Trims moveX and moveZ so that the step slides along the box. The choice depends on where the
// actor started: already overlapping, beside one face, or off a corner, where the centre of the
// target position decides. Height is not looked at, so the caller must already know that the box
// is hit.
void resolveHardBoxCollision(const ZV& from, const ZV& to, const ZV& box) {
    const int s = sideCode(from, box);
    // Already overlapping at the start: a step that does not deepen the overlap passes whole,
    // which lets an actor walk out of a box it is stuck in.
    if (s == 0) {
        const int64_t inside = zvOverlapArea(from, box);
        if (zvOverlapArea(to, box) <= inside)
            return;
        // Each axis is tried alone and survives only if it shrinks the overlap. With 20 of the
        // actor's width and all 30 of its depth inside, the area is 600; a z move that keeps it at
        // 600 is dropped as well.
        const bool keepX = moveX != 0 && zvOverlapArea(shifted(from, moveX, 0), box) < inside;
        const bool keepZ = moveZ != 0 && zvOverlapArea(shifted(from, 0, moveZ), box) < inside;
        if (!keepX)
            moveX = 0;
        if (!keepZ)
            moveZ = 0;
        return;
    }
    if (isSingleSide(s)) {
        cancelBySide(s);
        return;
    }
    if (!isCorner(s))
        return;
    // From a corner the start fits both faces, so the target's centre is coded against the box in
    // the same bits; 0 means it falls within the box's span on both axes.
    const int cx = (to.x1 + to.x2) / 2, cz = (to.z1 + to.z2) / 2;
    int t = 0;
    if (box.x1 > cx)
        t = 4;
    else if (box.x2 < cx)
        t = 8;
    if (box.z1 > cz)
        t += 1;
    else if (box.z2 < cz)
        t += 2;
    // The centre ends beside one of the two faces the start was off, so that face blocks. Starting
    // at 5 and ending at 4 stops x and lets z run.
    if (isSingleSide(t) && (t & s)) {
        cancelBySide(t);
        return;
    }
    // Same corner or the diagonally opposite one (5 and 10, or 6 and 9, add up to 15): the shorter
    // component of the step gives way, and x gives way on a tie.
    if (t == s || s + t == 15) {
        if (std::abs(to.x1 - from.x1) <= std::abs(to.z1 - from.z1))
            moveX = 0;
        else
            moveZ = 0;
        return;
    }
    // Two neighbouring corners share exactly one side bit, the face the step runs along. From 5 to
    // 9 the shared bit is 1, so z stops and x slides.
    if (isCorner(t)) {
        cancelBySide(s & t);
        return;
    }
    // The centre ended within the box's span or beside a far face. Each axis is tried alone from
    // the start; if both would be clear the longer one is kept, and on a tie z is dropped.
    const bool freeX = moveX != 0 && zvOverlapArea(shifted(from, moveX, 0), box) == 0;
    const bool freeZ = moveZ != 0 && zvOverlapArea(shifted(from, 0, moveZ), box) == 0;
    if (freeX && freeZ) {
        if (std::abs(moveX) < std::abs(moveZ))
            moveX = 0;
        else
            moveZ = 0;
    } else if (freeX) {
        moveZ = 0;
    } else if (freeZ) {
        moveX = 0;
    } else {
        moveX = moveZ = 0;
    }
}

// Applies the scene zones that hold the current actor's position with its step added. Zones are
// taken in list order; in VELD1 the first zone that holds the point ends the scan, whatever its
// type, while the other games go on.
void checkStageZones() {
    Actor& actor = *currentActor;
    const int slot = currentActorIndex;
    bool stageLifeApplied = false, stageZoneMet = false, roomChanged = false;
    const Room* room = findRoom(actor.room);
    if (!room)
        return;
    int x = actor.roomX + actor.stepX, y = actor.roomY + actor.stepY, z = actor.roomZ + actor.stepZ;
    bool stop = false;
    for (size_t i = 0; i < room->sceneZones.size() && !stop; ++i) {
        const RoomBox zone = room->sceneZones[i];
        if (!holdsPoint(zone.zv, x, y, z))
            continue;
        switch (zone.type) {
        case kZoneRoomLink: {
            // One room change per call: overlapping links would otherwise pass the actor back and
            // forth for ever.
            const Room* next = findRoom(int(zone.parameter));
            if (roomChanged || !next)
                break;
            roomChanged = true;
            const int from = actor.room;
            const int to = int(zone.parameter);
            // Position and box must both be moved before ChangeSalle runs, because it copies the
            // camera target's room position into its world position. room still means the old room
            // here and is replaced only afterwards.
            actor.room = int16_t(to);
            actor.roomX = int16_t(actor.roomX - 10 * (next->worldX - room->worldX));
            actor.roomY = int16_t(actor.roomY + 10 * (next->worldY - room->worldY));
            actor.roomZ = int16_t(actor.roomZ + 10 * (next->worldZ - room->worldZ));
            moveZvToRoom(actor.zv, from, to);
            if (slot == cameraTargetActor) {
                changeRoomRequested = 1;
                newRoom = to;
                // VELD1 leaves the request pending; the other games enter the room at once, and
                // ChangeSalle clears the request.
                if (gameId != VELD1) {
                    ChangeSalle(newRoom);
                    setupCamera();
                }
            }
            startChrono(&actor.roomChrono);
            room = findRoom(to);
            if (gameId == VELD1) {
                stop = true;
                break;
            }
            x = actor.roomX + actor.stepX;
            y = actor.roomY + actor.stepY;
            z = actor.roomZ + actor.stepZ;
            // The continue belongs to the for loop, whose increment wraps this value to 0.
            i = size_t(-1); // the scan starts again from the new room's first zone
            continue;
        }
        case kZoneMaterial:
            if (gameId == VELD1)
                stop = true;
            else
                actor.hardMat = int16_t(zone.parameter);
            break;
        case kZoneValue:
            // A stage life applied earlier in this call has already put its own parameter in
            // hardDec, which a value zone must not replace.
            if (gameId == VELD1 || !stageLifeApplied)
                actor.hardDec = int16_t(zone.parameter);
            break;
        case kZoneStageLife: {
            stageZoneMet = true;
            const int object = actor.worldObjectIndex;
            if (object < 0 || object >= int(worldObjects.size()))
                break;
            // While the object stays in the zone last applied to it, its life is left alone.
            // Otherwise a life that changed during the stay would be set back to the stage life on
            // the next call.
            if ((gameId == VELD2 || gameId == VELD3) && stageZoneMemory[slot][0] == object &&
                stageZoneMemory[slot][1] == int32_t(zone.parameter)) {
                actor.hardDec = int16_t(zone.parameter);
                break;
            }
            const int16_t life = worldObjects[size_t(object)].stageLife;
            if (life == -1) {
                if (gameId <= PIMB)
                    stop = true;
                break;
            }
            if (life != actor.life) {
                std::printf("[MAIN] Stage zone %d: object %d life %d -> %d\n", int(zone.parameter), object, actor.life, life);
                actor.life = life;
                if (gameId == VELD2 || gameId == VELD3) {
                    stageZoneMemory[slot][0] = object;
                    stageZoneMemory[slot][1] = int32_t(zone.parameter);
                }
                actor.hardDec = int16_t(zone.parameter);
                stageLifeApplied = true;
            }
            break;
        }
        default: break;
        }
        if (gameId == VELD1)
            stop = true;
    }
    // Once outside stage-life zones the slot forgets its zone, so entering the same one again
    // applies the life anew.
    if ((gameId == VELD2 || gameId == VELD3) && !stageZoneMet && slot >= 0 && slot < 50)
        stageZoneMemory[slot][0] = stageZoneMemory[slot][1] = -1;
    // Second chance for an actor that still has no value: value zones are widened by 10 on each
    // side, so one spanning x 100..200 accepts 90..210. The first match wins.
    if (gameId == ORVANE && actor.hardDec == -1 && !stageLifeApplied && room) {
        for (const RoomBox& zone : room->sceneZones) {
            if (zone.type != kZoneValue)
                continue;
            ZV grown = zone.zv;
            grown.x1 -= 10, grown.y1 -= 10, grown.z1 -= 10;
            grown.x2 += 10, grown.y2 += 10, grown.z2 += 10;
            if (holdsPoint(grown, x, y, z)) {
                actor.hardDec = int16_t(zone.parameter);
                break;
            }
        }
    }
}

void rotateStep(int a, int b, int angle) { rotatePoint(angle, a, b, &rotatedZ, &rotatedX); }

// The angles stay in force for later rotatePointByAngles calls until they are set again, so set
// them just before turning a batch of points.
void setRotationAngles(int a, int b, int c) {
    sinA = sinOf(a), cosA = cosOf(a);
    sinB = sinOf(b), cosB = cosOf(b);
    sinC = sinOf(c), cosC = cosOf(c);
    rotationSet = true;
}

// Turns the point in place by c in the x-y plane, then b in x-z, then a in y-z. The order matters,
// since each turn works on the results of the one before.
void rotatePointByAngles(int32_t& x, int32_t& y, int32_t& z) {
    if (!rotationSet)
        return;
    // Each intermediate result is made even: a sum of 163840 shifts to 5 and becomes 4. Merging
    // the turns into one matrix would round differently.
    const int32_t y1 = scaleDown(int64_t(x) * sinC + int64_t(y) * cosC);
    const int32_t x1 = scaleDown(int64_t(x) * cosC - int64_t(y) * sinC);
    const int32_t newX = scaleDown(int64_t(x1) * cosB - int64_t(z) * sinB);
    const int32_t z1 = scaleDown(int64_t(x1) * sinB + int64_t(z) * cosB);
    const int32_t newZ = scaleDown(int64_t(z1) * cosA + int64_t(y1) * sinA);
    const int32_t newY = scaleDown(int64_t(y1) * cosA - int64_t(z1) * sinA);
    x = newX;
    y = newY;
    z = newZ;
}
