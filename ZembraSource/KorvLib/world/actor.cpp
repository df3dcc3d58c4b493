// Actors made from world objects and written back, which objects are active, and the draw list.
#include "world/actor.h"
#include "world/animationActions.h"

#include "data/data.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/collision.h"
#include "world/collisionBoxes.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/world.h"
#include "world/worldObject.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Keeps a fixed table of actor slots in step with the world objects. An update pass first writes
// back and frees the actors that no longer belong, then activates the objects that do, so slots
// freed in a pass can be reused in the same pass. An actor's worldObjectIndex and its object's
// actorIndex link the two and have to change together. Set-up code works through the shared
// currentActor, which activate restores afterwards. buildVisibleActorList then picks from the
// table the slots that the current camera can show.
Actor actors[kActorSlots];
int32_t currentActorIndex = 0;
Actor* currentActor = &actors[0];
int32_t lifeActorIndex = 0;
Actor* lifeActor = &actors[0];
// Slot numbers; entries from visibleActorCount on are left over from earlier lists.
int32_t visibleActors[kActorSlots] = {};
int32_t visibleActorCount = 0;

// Room origins count in tens of position units, and y and z run against the room axes. If a room's
// worldX and worldY are both 2 above the current room's, x 100 becomes 120 and y 100 becomes 80.
// For the current room itself, or a room that is not found, the position comes back unchanged.
void roomToCurrentRoom(int fromRoom, int16_t x, int16_t y, int16_t z, int16_t& outX, int16_t& outY, int16_t& outZ) {
    outX = x;
    outY = y;
    outZ = z;
    const Room* own = findRoom(fromRoom);
    const Room* current = findRoom(currentRoom);
    if (fromRoom == currentRoom || !own || !current)
        return;
    outX = int16_t(x + 10 * (own->worldX - current->worldX));
    outY = int16_t(y + 10 * (current->worldY - own->worldY));
    outZ = int16_t(z + 10 * (current->worldZ - own->worldZ));
}

// Leaves the collision box and the pending step alone; the caller has to bring those in line with
// the new position.
void placeActorAt(Actor& a, int floor, int room, int x, int y, int z, int alpha, int beta, int gamma) {
    a.floor = int16_t(floor);
    a.room = int16_t(room);
    a.roomX = int16_t(x);
    a.roomY = int16_t(y);
    a.roomZ = int16_t(z);
    roomToCurrentRoom(room, a.roomX, a.roomY, a.roomZ, a.worldX, a.worldY, a.worldZ);
    a.alpha = int16_t(alpha);
    a.beta = int16_t(beta);
    a.gamma = int16_t(gamma);
}

namespace {

Body* fetchBody(int body) { return body >= 0 && listBody ? listBody->getBody(body) : nullptr; }
Animation* fetchAnimation(int anim) { return anim >= 0 && listAnim ? listAnim->getAnimation(anim) : nullptr; }

// The room's type-9 hard box that a ZV type 4 object takes, or null.
const RoomBox* findObjectBox(int room, int parameter) {
    const Room* r = findRoom(room);
    if (!r)
        return nullptr;
    for (const RoomBox& box : r->hardBoxes)
        if (box.type == kZoneValue && int(box.parameter) == parameter)
            return &box;
    return nullptr;
}

// The current camera's view of a room, or null.
const RoomView* currentCameraView(int room) {
    if (currentCamera < 0 || currentCamera >= int(roomCameras.size()) || !roomCameras[size_t(currentCamera)])
        return nullptr;
    for (const RoomView& view : roomCameras[size_t(currentCamera)]->roomViews)
        if (view.room == room)
            return &view;
    return nullptr;
}

bool isRoomOfCurrentCamera(int room) { return currentCameraView(room) != nullptr; }

// Keeps the camera's actor slot matching its target object; a slot outside the table, such as a
// failed activation's -1, clears it.
void followCameraTarget(int object, int slot) {
    if (object == cameraTargetObject)
        cameraTargetActor = int16_t(slot >= 0 && slot < kActorSlots ? slot : -1);
}

// Makes a world object active; false when every slot is taken. The current actor is the new one
// only while it is set up: activations happen inside another actor's step (a room change through
// a link zone, a redraw), whose action must still act on that actor.
bool activate(int index, bool setTracksInPlace) {
    const int32_t callerSlot = currentActorIndex;
    Actor* const caller = currentActor;
    WorldObject& o = worldObjects[size_t(index)];
    // The collision bit is taken out of the flags because an actor keeps it in testCol;
    // removeActor folds it back in.
    const int32_t slot = copyObjectToActor(o.body, o.zvType, o.foundName, uint16_t(o.flags & ~kActorTestCol), o.x, o.y, o.z,
                                           o.floor, o.room, o.alpha, o.beta, o.gamma, o.anim, o.frame, o.animType, o.animInfo);
    // Stored before the failure check, so an object that got no slot keeps -1 and is tried again
    // by the next update.
    o.actorIndex = int16_t(slot);
    if (slot < 0)
        return false;
    currentActorIndex = slot;
    currentActor = &actors[slot];
    followCameraTarget(index, slot);
    Actor& a = actors[slot];
    a.testCol = (o.flags & kActorTestCol) ? 1 : 0;
    a.life = o.life;
    a.lifeMode = o.lifeMode;
    // This claims the slot. Until it is set, the slot still counts as free to copyObjectToActor.
    a.worldObjectIndex = int16_t(index);
    // Needs currentActor to be the new slot. It can reset the mark and the track position, so the
    // saved values are put back after it, not before.
    setTrackMode(o.trackMode, o.trackNumber);
    a.trackPosition = o.trackPosition;
    if (setTracksInPlace)
        a.mark = o.mark; // the track goes on where the object left it
    currentActorIndex = callerSlot;
    currentActor = caller;
    return true;
}

} // namespace

// Leaves currentActor on the new slot, so a caller that was working on another actor must restore
// it. When no slot is free it returns before touching anything.
int32_t copyObjectToActor(int body, int zvType, int zvParameter, uint16_t flags, int x, int y, int z, int floor, int room,
                          int alpha, int beta, int gamma, int anim, int frame, int animType, int animInfo) {
    int slot = 0;
    while (slot < kActorSlots && actors[slot].worldObjectIndex != -1)
        ++slot;
    if (slot == kActorSlots)
        return -1;
    currentActorIndex = slot;
    currentActor = &actors[slot];
    resetLifeThrottleEvents(slot, true);
    Actor& a = actors[slot];
    a.flags = flags;
    a.body = int16_t(body);
    placeActorAt(a, floor, room, x, y, z, alpha, beta, gamma);
    a.animType = int16_t(animType);
    a.animInfo = int16_t(animInfo);
    a.anim = int16_t(anim);
    a.frame = int16_t(frame);
    a.nextAnim = -1;
    a.nextAnimType = 0;
    a.nextAnimInfo = -1;
    a.testCol = 1;
    // These describe an actor without an animation; endAnim goes back to 0 below when there is
    // one.
    a.endFrame = 1;
    a.endAnim = 1;
    a.stepX = a.stepY = a.stepZ = 0;
    a.col[0] = a.col[1] = a.col[2] = -1;
    a.colBy = a.hardDec = a.hardCol = a.hit = a.hitBy = -1;
    if (gameId != VELD1) {
        a.hardMat = -1;
        a.fireModel = -1;
    }
    a.fireAlpha = 0;
    a.realZv = 0;
    a.wayLegCount = a.wayGoalX = a.wayGoalZ = 0;
    a.yInterp = Interpolation{};
    a.betaInterp = Interpolation{};
    a.speedInterp = Interpolation{}; // the slot's last actor may have been gaining speed on a later clock
    a.falling = a.turnState = a.moveState = 0;
    a.trackMode = 0;
    a.trackNumber = -1;
    a.animActionType = 0;

    Body* bodyRecord = body != -1 ? fetchBody(body) : nullptr;
    Animation* animation = anim != -1 ? fetchAnimation(anim) : nullptr;
    if (anim != -1) {
        setAnimFrame(frame, animation, bodyRecord);
        a.frameCount = animation ? int16_t(animation->frames.size()) : 0;
        a.flags |= kActorAnimated;
        a.endAnim = 0;
        // The box is ordered x1, y1, x2, y2, so odd entries are held to 0..199 and even ones to
        // 0..319.
        for (int k = 0; k < 4; ++k)
            lastDrawnBox[k] = std::clamp<int32_t>(lastDrawnBox[k], 0, k % 2 ? 199 : 319);
        a.screenX1 = int16_t(lastDrawnBox[0]);
        a.screenY1 = int16_t(lastDrawnBox[1]);
        a.screenX2 = int16_t(lastDrawnBox[2]);
        a.screenY2 = int16_t(lastDrawnBox[3]);
    } else if (!(a.flags & kActorStaysAnimated)) {
        a.flags &= uint16_t(~kActorAnimated);
    }
    startChrono(&a.chrono);
    startChrono(&a.roomChrono);

    bool placed = false;
    // A body number of -1 and a body that cannot be fetched both end here with the default box.
    if (!bodyRecord) {
        getDefaultZv(a.zv);
    } else {
        switch (zvType) {
        case 0: getMaxZv(*bodyRecord, a.zv); break;
        case 1: getNormalZv(*bodyRecord, a.zv); break;
        case 2: getCarreZv(*bodyRecord, a.zv); break;
        case 3: getRotZv(*bodyRecord, a.zv, alpha, beta, gamma); break;
        case 4:
            if (const RoomBox* box = findObjectBox(room, zvParameter)) {
                // The room's box already lies at its place in the room, so the actor moves to the
                // box's centre and the final moveZv is skipped. Each half is truncated by itself:
                // edges 101 and 203 give 50 + 101 = 151.
                a.zv = box->zv;
                a.roomX = int16_t(box->zv.x1 / 2 + box->zv.x2 / 2);
                a.roomY = int16_t(box->zv.y1 / 2 + box->zv.y2 / 2);
                a.roomZ = int16_t(box->zv.z1 / 2 + box->zv.z2 / 2);
                roomToCurrentRoom(room, a.roomX, a.roomY, a.roomZ, a.worldX, a.worldY, a.worldZ);
                placed = true;
            } else {
                getDefaultZv(a.zv);
            }
            break;
        default:
            std::printf("[OBJ] Unsupported ZV type in copyObjectToActor\n");
            std::printf("[OBJ] var1: %d\n", zvType);
            a.zv = ZV{}; // a known box rather than the slot's last one
            break;
        }
    }
    // The other boxes are laid out around the origin and have to be carried to the position.
    if (!placed)
        moveZv(a.zv, x, y, z);
    return slot;
}

// Writes an actor back into its world object and frees the slot. Special objects have no world
// object, so for them just the slot and any cache block are released. A free or out-of-range slot
// is ignored, which lets callers pass any number.
void removeActor(int slot) {
    if (slot < 0 || slot >= kActorSlots)
        return;
    Actor& a = actors[slot];
    if (a.worldObjectIndex == -1)
        return;
    if (a.worldObjectIndex == -2) {
        a.worldObjectIndex = -1;
        if (a.anim == 4 && hasCVar(kCVarCigarSmoke)) {
            CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = 0;
            std::printf("[LIFE] Cigar smoke gone\n");
        }
        // Shots and sparks have no block: their handle 0 may be another special object's block.
        if (specialObjectCache && !isBlocklessSpecialObject(a.anim))
            specialObjectCache->release(a.frame);
        return;
    }
    const int index = a.worldObjectIndex;
    // Freed before the index check, so a slot with a bad index does not stay occupied.
    a.worldObjectIndex = -1;
    if (!isWorldObject(index, "removeActor"))
        return;
    WorldObject& o = worldObjects[size_t(index)];
    o.actorIndex = -1;
    o.body = a.body;
    o.anim = a.anim;
    o.frame = a.frame;
    o.animType = a.animType;
    o.animInfo = a.animInfo;
    // The drawn bit describes the screen and is not kept; the collision bit is rebuilt from
    // testCol, which may have changed since activation.
    o.flags = uint16_t((a.flags & ~kActorDrawn & ~kActorTestCol) | (a.testCol ? kActorTestCol : 0));
    o.life = a.life;
    o.lifeMode = a.lifeMode;
    o.trackMode = a.trackMode;
    // Without a track mode, the object keeps the track number and position it had before.
    if (a.trackMode != 0) {
        o.trackNumber = a.trackNumber;
        o.trackPosition = a.trackPosition;
        if (gameId != VELD1)
            o.mark = a.mark;
    }
    // The unfinished step is added in because a reactivated actor starts with a step of zero;
    // without it the object would slip back.
    o.x = int16_t(a.roomX + a.stepX);
    o.y = int16_t(a.roomY + a.stepY);
    o.z = int16_t(a.roomZ + a.stepZ);
    o.alpha = a.alpha;
    o.beta = a.beta;
    o.gamma = a.gamma;
    o.floor = a.floor;
    o.room = a.room;
}

// For an object with a life script, lifeMode 0 keeps it active on the whole floor, 1 in the
// current room and 2 in the rooms in camera view. One without a script goes by camera view alone.
void updateActorsInRoom() {
    if (gameId >= VELD2) {
        updateActorsInRoom2();
        return;
    }
    for (int slot = 0; slot < kActorSlots; ++slot) {
        const Actor& a = actors[slot];
        if (a.worldObjectIndex == -1)
            continue;
        bool stays = false;
        if (a.floor == currentFloor) {
            if (a.life == -1)
                stays = isRoomInCameraView(a.room);
            else if (a.lifeMode == 0)
                stays = true;
            else if (a.lifeMode == 1)
                stays = a.room == currentRoom;
            else if (a.lifeMode == 2)
                stays = isRoomInCameraView(a.room);
        }
        if (!stays)
            removeActor(slot);
    }
    for (size_t i = 0; i < worldObjects.size(); ++i) {
        const WorldObject& o = worldObjects[i];
        // Already active: just the camera target's slot is refreshed, since activating again would
        // take a second slot.
        if (o.actorIndex != -1) {
            followCameraTarget(int(i), o.actorIndex);
            continue;
        }
        if (o.floor != currentFloor)
            continue;
        bool active;
        if (o.life == -1)
            active = isRoomInCameraView(o.room);
        else if (o.lifeMode == 1)
            active = o.room == currentRoom;
        else if (o.lifeMode == 2)
            active = isRoomInCameraView(o.room);
        else
            active = o.lifeMode != -1;
        if (active)
            activate(int(i), false);
    }
}

// Here mode 1 covers the floor, 2 the current room and 3 the rooms in camera view. Bit 4 marks an
// object that is active merely because its body stands in a room the current camera shows.
void updateActorsInRoom2() {
    for (int slot = 0; slot < kActorSlots; ++slot) {
        Actor& a = actors[slot];
        if (a.worldObjectIndex == -1)
            continue;
        // Cleared first so that the reason is judged afresh and the mode compares as a plain
        // number. An actor of mode 2 seen in another room becomes 6, and the next pass starts from
        // 2 again.
        a.lifeMode = int16_t(a.lifeMode & ~4);
        bool stays = false;
        if (a.floor == currentFloor) {
            const int mode = a.lifeMode;
            stays = mode == 1 || (mode == 2 && a.room == currentRoom) || (mode == 3 && isRoomInCameraView(a.room));
            if (!stays && a.body != -1 && isRoomOfCurrentCamera(a.room)) {
                stays = true;
                a.lifeMode = int16_t(a.lifeMode | 4);
            }
        }
        if (!stays)
            removeActor(slot);
    }
    for (size_t i = 0; i < worldObjects.size(); ++i) {
        WorldObject& o = worldObjects[i];
        if (o.actorIndex != -1) {
            followCameraTarget(int(i), o.actorIndex);
            continue;
        }
        if (o.floor != currentFloor)
            continue;
        const int mode = o.lifeMode & 3;
        bool active = mode == 1 || (mode == 2 && o.room == currentRoom) || (mode == 3 && isRoomInCameraView(o.room));
        if (!active && o.body != -1 && isRoomOfCurrentCamera(o.room)) {
            // Set on the object before activate, which copies lifeMode into the actor.
            o.lifeMode = int16_t(o.lifeMode | 4);
            active = true;
        }
        if (active)
            activate(int(i), true);
    }
}

// Tests the actor against the visibility rectangles of its room in the current camera. A hybrid
// actor is judged by its room position without the pending step, and is hidden when the camera has
// no view of its room, where others count as visible.
bool isActorInCameraView(const Actor& actor) {
    const bool hybrid = actor.flags & kActorHybrid;
    if (gameId == VELD1)
        return true;
    // The spin-off sees its actors of the current room at once; the others go on to the views.
    if (gameId == PIMB && actor.room == currentRoom && !hybrid)
        return true;
    // The slot comes from pointer arithmetic, so the argument must be an element of actors and not
    // a copy.
    if (gameId >= VELD2 && cameraTargetActor >= 0 && cameraTargetActor == &actor - actors)
        return true;
    const RoomView* view = currentCameraView(actor.room);
    if (!view)
        return !hybrid;
    // A view without rectangles means no limit in the games up to PIMB and nothing visible in the
    // later ones.
    if (view->visibilityRects.empty())
        return gameId <= PIMB;
    int x = actor.roomX, z = actor.roomZ;
    if (!hybrid) {
        x += actor.stepX;
        z += actor.stepZ;
    }
    for (const Rect& r : view->visibilityRects) {
        if (x >= r.x1 && x <= r.x2 && z >= r.z1 && z <= r.z2)
            return true;
        // In the earlier games it is enough for the collision box to overlap a rectangle, even if
        // the actor's own point lies outside.
        if (gameId <= PIMB && !hybrid && actor.zv.x1 <= r.x2 && r.x1 <= actor.zv.x2 && actor.zv.z1 <= r.z2 && r.z1 <= actor.zv.z2)
            return true;
    }
    return false;
}

void buildVisibleActorList() {
    visibleActorCount = 0;
    for (int slot = 0; slot < kActorSlots; ++slot) {
        Actor& a = actors[slot];
        if (a.worldObjectIndex == -1 || a.body == -1)
            continue;
        if (!isRoomOfCurrentCamera(a.room) || !isActorInCameraView(a))
            continue;
        visibleActors[visibleActorCount++] = slot;
        // An actor that is neither animated nor tested for collision gets the drawn flag as soon
        // as it is listed.
        if (!(a.flags & (kActorAnimated | kActorTestCol)))
            a.flags |= kActorDrawn;
    }
}

void setTrackMode(int mode, int number) {
    Actor& a = *currentActor;
    a.trackMode = int16_t(mode);
    // Modes that follow something start over with a new number, no mark and an idle speed change;
    // other modes leave the old track number in place.
    const bool follows = mode == 2 || (gameId == ORVANE && (mode == 5 || mode == 6));
    if (follows || mode == 3) {
        a.trackNumber = int16_t(number);
        a.mark = -1;
        a.speedInterp.duration = 0;
        if (mode == 3)
            a.trackPosition = 0;
    }
}

// Storing the start as unsigned suits angles: -256 becomes 65280, and its remainder by 1024 is
// 768, the same direction.
void startInterpolation(int start, int end, int duration, Interpolation& record) {
    record.start = uint16_t(start);
    record.end = int16_t(end);
    record.duration = int16_t(duration);
    record.startTick = gameTimer;
}

// Turns the shorter way round a circle of 1024. From 1000 to 24 the difference is -976, taken as
// 48, so halfway the result is 1024. Results can lie outside 0..1023 and are equal to an angle by
// whole turns. Once the time has passed, the record is made idle and the end value is returned.
int16_t getInterpolatedAngle(Interpolation& record) {
    if (record.duration == 0)
        return record.end;
    const int32_t elapsed = gameTimer - record.startTick;
    if (elapsed > record.duration) {
        record.duration = 0;
        return record.end;
    }
    const int start = record.start % 1024;
    int d = (record.end & 1023) - start;
    if (d > 512)
        d -= 1024;
    if (d < -512)
        d += 1024;
    return int16_t(start + d * elapsed / record.duration);
}

// Adds the two axis distances instead of taking a square root, so offsets of 300 and 400 give 700,
// not 500. Thresholds compared with it must be on that scale.
int16_t getTrackDistance(int x1, int z1, int x2, int z2) {
    const int dx = std::abs(int(int16_t(x1 - x2)));
    const int dz = std::abs(int(int16_t(z1 - z2)));
    const int sum = dx + dz;
    return sum > 65535 ? 32000 : int16_t(sum);
}

void stopActorAnimation(int slot) {
    if (slot < 0 || slot >= kActorSlots)
        return;
    // With the stays-animated bit set, copyObjectToActor leaves the animated bit as it finds it,
    // which is cleared here.
    actors[slot].flags = uint16_t((actors[slot].flags & ~kActorAnimated) | kActorStaysAnimated | kActorDrawn);
}

void releaseDrawnRect(int slot) {
    if (slot < 0 || slot >= kActorSlots)
        return;
    Actor& a = actors[slot];
    a.flags &= uint16_t(~kActorDrawn);
    lastDrawnBox[0] = a.screenX1;
    // A negative left edge stands for no rectangle; it is passed on alone, and the other three
    // entries keep their old values.
    if (a.screenX1 > -1) {
        lastDrawnBox[1] = a.screenY1;
        lastDrawnBox[2] = a.screenX2;
        lastDrawnBox[3] = a.screenY2;
    }
}
