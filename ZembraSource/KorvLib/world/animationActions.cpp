// Hits, shots and throws at their animation frame, and thrown objects in flight.
#include "world/animationActions.h"
#include "world/world.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "world/collision.h"
#include "world/collisionBoxes.h"
#include "world/gameData.h"
#include "world/inventory.h"
#include "world/objectPlacement.h"

#include <cmath>
#include <cstdio>

namespace {

// Carries out hits, shots and throws as a state machine held in each actor's animActionType. hit,
// fire and throwObject start an animation and store its frame and parameters in the current actor;
// updateAnimAction then advances the action step by step, with that actor as currentActor. A throw
// changes hands on the way: waitThrow puts the object into the world, release turns the object's
// own actor into a projectile, and fly checks its path until something stops it. The field
// hitBoxSize holds a size for hits and shots but the object's index for a throw being prepared.
constexpr int kCVarHitSample = 9;
constexpr int kCVarBouncer = 11;
// Smaller than a probe box, which is 400 wide, so neighbouring probes overlap by 300 along an axis
// and leave no gap in the path.
constexpr int kProbeStep = 100;
constexpr int kProbeHalfSize = 200;

struct Point {
    int x = 0, y = 0, z = 0;
};

// The action point of this step: the emit point or hand in the current pose.
Point actionPoint(const Actor& a) {
    return {a.roomX + a.stepX + a.actionX, a.roomY + a.stepY + a.actionY, a.roomZ + a.stepZ + a.actionZ};
}

Point currentPlace(const Actor& a) { return {a.roomX + a.stepX, a.roomY + a.stepY, a.roomZ + a.stepZ}; }

ZV cubeAround(const Point& p, int halfSize) {
    return ZV{p.x - halfSize, p.x + halfSize, p.y - halfSize, p.y + halfSize, p.z - halfSize, p.z + halfSize};
}

void playHitSample() {
    if (hasCVar(kCVarHitSample))
        playSample(CVars[size_t(findCVarIndex(kCVarHitSample))]);
}

// The current actor hits the actor in a slot.
void strike(int target, int hitBy) {
    Actor& a = *currentActor;
    Actor& t = actors[target];
    a.hit = int16_t(target);
    t.hitBy = int16_t(hitBy);
    t.hitForce = int16_t(adjustHitForceForDifficulty(t, a.hitForce));
    rumbleOnHit(target);
}

// Every actor the box touches is hit; with stopAtAnimated the hit ends after an animated one.
// Returns whether it ended so.
bool strikeAll(const ZV& box, bool stopAtAnimated) {
    const int slot = currentActorIndex;
    findActorCollisions(slot, box);
    // Copied so that the loop does not depend on col, which another collision search for this
    // actor would overwrite. There are three entries, so one call strikes three actors at most.
    const int16_t touched[3] = {currentActor->col[0], currentActor->col[1], currentActor->col[2]};
    for (int16_t t : touched) {
        if (!isActorInUse(t))
            continue;
        strike(t, slot);
        if (stopAtAnimated && (actors[t].flags & kActorAnimated))
            return true;
    }
    return false;
}

void shoot(Actor& a) {
    const int slot = currentActorIndex;
    const Point p = actionPoint(a);
    const bool flat = gameId == VELD1 || gameId == PIMB;
    const int s = InitSpecialObjet(3, p.x, p.y, p.z, a.floor, a.room, flat ? 0 : a.alpha, a.beta, flat ? 0 : a.gamma);
    if (s >= 0 && gameId >= VELD2) {
        static const int32_t modelConstants[] = {1, 16, 17, 18, 19, 27};
        // fireModel 3 to 8 select the six entries in turn: 3 takes constant 1 and 8 takes constant
        // 27. Any other model, or a constant this game does not have, gives body -1.
        const int model = a.fireModel - 3;
        const bool known = model >= 0 && model < 6 && hasCVar(modelConstants[model]);
        actors[s].body = known ? CVars[size_t(findCVarIndex(modelConstants[model]))] : int16_t(-1);
    }
    const int t = traceThrow(slot, p.x, p.y, p.z, a.beta - 256, a.room, a.hitBoxSize, gameId == VELD3 ? a.fireAlpha : 0);
    // Cleared before the early return, so a shot that hits nobody is also over after this step.
    a.animActionType = kActionNone;
    if (!isActorInUse(t))
        return;
    strike(t, slot);
    playHitSample();
    const ZV targetBox = actors[t].zv;
    InitSpecialObjet(gameId >= VELD2 ? 5 : 0, rotatedX, rotatedY, rotatedZ, a.floor, a.room, 0, 0, 0, &targetBox);
}

// Waits for the release frame, then moves the object from the inventory to the hand's position in
// the world. It does not launch it: that is left to release on a later step, when the object can
// have an actor of its own.
void waitThrow(Actor& a) {
    if (a.anim != a.actionAnim)
        return;
    const int o = a.hitBoxSize;
    if (o < 0 || o >= int(worldObjects.size())) {
        std::printf("[AACT] WAIT_ANIM_THROW: invalid objIdx %d (size %d), aborting throw\n", o, int(worldObjects.size()));
        a.animActionType = kActionNone;
        return;
    }
    WorldObject& object = worldObjects[size_t(o)];
    const Point p = actionPoint(a);
    // ORVANE lets go without the wall test below and keeps the thrower's beta; the other games
    // turn the object by 512, half a circle.
    if (gameId == ORVANE) {
        if (a.frame != a.actionFrame)
            return;
        a.animActionType = kActionThrow;
        removeFromInventory(o);
        object.x = int16_t(p.x), object.y = int16_t(p.y), object.z = int16_t(p.z);
        object.room = a.room, object.floor = a.floor;
        object.alpha = a.alpha, object.beta = a.beta;
        object.foundFlag &= uint16_t(~kFoundPlaced);
        // Sets the animated and stays-animated bits, adds the placed bit if the object has a found
        // life, and clears the collision bit so that it does not start out colliding with its
        // thrower.
        object.flags = uint16_t((object.flags | (object.foundLife != -1 ? 0x85 : 0x05)) & ~0x20);
        std::printf("[AACT] Throw: world object %d leaves the hand of object %d (room %d)\n", o, a.worldObjectIndex, a.room);
        return;
    }
    Body* body = object.body >= 0 && listBody ? listBody->getBody(object.body) : nullptr;
    if (!body) {
        std::printf("[AACT] WAIT_ANIM_THROW: body %d not loaded for world obj %d, aborting throw\n", object.body, o);
        a.animActionType = kActionNone;
        return;
    }
    ZV box;
    getNormalZv(*body, box);
    moveZv(box, p.x, p.y, p.z);
    if (a.frame != a.actionFrame)
        return;
    // Tested while the object is still held: one starting inside a hard box would be stopped at
    // its first probe, so it is put down at the thrower instead.
    if (zvHitsRoomHardBox(box, a.room) > 0) {
        std::printf("[AACT] Throw cancelled: object %d touches a wall/furniture when leaving the hand, dropped at the thrower\n",
                    o);
        a.animActionType = kActionNone;
        PutAt(o, a.worldObjectIndex);
        return;
    }
    a.animActionType = kActionThrow;
    removeFromInventory(o);
    object.x = int16_t(p.x), object.y = int16_t(p.y), object.z = int16_t(p.z);
    object.room = a.room, object.floor = a.floor;
    object.alpha = a.alpha;
    object.beta = int16_t(a.beta + 512);
    object.foundFlag &= uint16_t(~kFoundPlaced);
    object.flags = uint16_t((object.flags | 0x85) & ~0x20);
}

// Gives the thrown object's actor its starting place, box, force and speed. It relies on waitThrow
// having put the object into the world and on an actor having been made for it since.
void release(Actor& a) {
    // Cleared first, so every early exit below also ends the thrower's action.
    a.animActionType = kActionNone;
    const int o = a.hitBoxSize;
    if (o < 0 || o >= int(worldObjects.size())) {
        std::printf("[AACT] THROW: invalid objIdx %d (size %d), aborting\n", o, int(worldObjects.size()));
        return;
    }
    WorldObject& object = worldObjects[size_t(o)];
    const int slot = object.actorIndex;
    if (!isActorInUse(slot))
        return;
    Actor& t = actors[slot];
    const Point p = actionPoint(a);
    if (gameId == ORVANE) {
        t.room = a.room, t.floor = a.floor;
        // Carries the thrower's offset between room and world over to the hand: world 1200, room
        // 200 and a hand at 250 give 1250.
        t.worldX = int16_t(a.worldX - a.roomX + p.x);
        t.worldY = int16_t(a.worldY - a.roomY + p.y);
        t.worldZ = int16_t(a.worldZ - a.roomZ + p.z);
        t.alpha = object.alpha;
        t.beta = int16_t((object.beta - 512) & 1023);
        t.stepX = t.stepY = t.stepZ = 0;
    }
    t.roomX = int16_t(p.x), t.roomY = int16_t(p.y), t.roomZ = int16_t(p.z);
    Body* body = t.body >= 0 && listBody ? listBody->getBody(t.body) : nullptr;
    if (!body) {
        std::printf("[AACT] THROW: body %d not loaded for actor %d, aborting\n", t.body, slot);
        return;
    }
    // The box is built afresh around the origin and moved to the hand, so it does not depend on
    // where the actor stood before.
    getNormalZv(*body, t.zv);
    moveZv(t.zv, p.x, p.y, p.z);
    t.flags = uint16_t((t.flags & ~kActorDrawn) | kActorAnimated);
    object.x = int16_t(p.x), object.y = int16_t(p.y), object.z = int16_t(p.z);
    // This overwrites the object's real alpha, so the copy to the actor in the ORVANE branch has
    // to come earlier. fly compares this value with the world objects it meets.
    object.alpha = a.worldObjectIndex; // the thrower, while it flies
    t.animActionType = kActionFlight;
    t.testCol = 0;
    t.hitBoxSize = 100;
    t.actionParam = -1;
    t.hitForce = a.hitForce;
    t.moveState = 3000;
    // The speed climbs from 0 to 3000 over 60 ticks.
    startInterpolation(0, 3000, 60, t.speedInterp);
}

// Puts the actor back at a place, box and world position with it.
void moveActorTo(Actor& a, const Point& to) {
    // The box moves by the difference from the old place, step included, so this must run before
    // the position and the step are overwritten.
    moveZv(a.zv, to.x - (a.roomX + a.stepX), to.y - (a.roomY + a.stepY), to.z - (a.roomZ + a.stepZ));
    a.roomX = int16_t(to.x), a.roomY = int16_t(to.y), a.roomZ = int16_t(to.z);
    roomToCurrentRoom(a.room, a.roomX, a.roomY, a.roomZ, a.worldX, a.worldY, a.worldZ);
    a.stepX = a.stepY = a.stepZ = 0;
}

// The flight of a thrown object (or of a special object shot backward), checked in probes of 100
// units from its last recorded place up to where it is now.
void fly(Actor& a) {
    const int slot = currentActorIndex;
    const bool special = a.worldObjectIndex == -2;
    WorldObject* object = nullptr;
    if (!special) {
        if (a.worldObjectIndex < 0 || a.worldObjectIndex >= int(worldObjects.size())) {
            a.animActionType = kActionNone;
            return;
        }
        object = &worldObjects[size_t(a.worldObjectIndex)];
    }
    // An object's recorded place lags behind its actor, and the stretch between them is what this
    // step checks. A special object uses its room position without the step.
    const Point origin = special ? Point{a.roomX, a.roomY, a.roomZ} : Point{object->x, object->y, object->z};
    const int angle = special ? a.beta + 512 : a.beta;
    const Point here = currentPlace(a);
    // The place recorded here is where the next step's check begins; special objects have no
    // record to keep.
    auto recordPlace = [&](const Point& p) {
        if (object)
            object->x = int16_t(p.x), object->y = int16_t(p.y), object->z = int16_t(p.z);
    };
    // A probe that never meets the actor's box (its move was turned aside) must still end.
    const double dx = double(here.x) - origin.x, dz = double(here.z) - origin.z;
    // For a move of 300 by 400 the distance is 500 and the limit 700: probes run from 0 to 700,
    // and at 800 the loop gives up and records the place.
    const int64_t lastProbe = int64_t(std::sqrt(dx * dx + dz * dz)) + kProbeHalfSize;
    const int bouncer = hasCVar(kCVarBouncer) ? CVars[size_t(findCVarIndex(kCVarBouncer))] : -1;
    for (int u = 0;; u += kProbeStep) {
        if (u > lastProbe) {
            recordPlace(here);
            return;
        }
        int32_t rz = 0, rx = 0;
        rotatePoint(angle, 0, u, &rz, &rx);
        const int qx = origin.x + rx, qz = origin.z + rz;
        const ZV probe{qx - kProbeHalfSize,       qx + kProbeHalfSize, origin.y - kProbeHalfSize,
                       origin.y + kProbeHalfSize, qz - kProbeHalfSize, qz + kProbeHalfSize};
        if (findActorCollisions(slot, probe) > 0) {
            a.actionX = a.actionY = a.actionZ = 0;
            const int16_t touched[3] = {a.col[0], a.col[1], a.col[2]};
            int lastHit = -1;
            for (int16_t t : touched) {
                if (!isActorInUse(t))
                    continue;
                // For a special object hitBy names the shooter, which its own shot passes through.
                if (special && t == a.hitBy)
                    continue;
                if (!special && actors[t].worldObjectIndex == object->alpha) {
                    recordPlace(here); // passing its thrower
                    return;
                }
                if (!special && bouncer >= 0 && actors[t].worldObjectIndex == bouncer) {
                    // The bouncer takes the thrower's place, so the returning object passes it
                    // instead of bouncing again. The object turns half a circle and starts from
                    // the last recorded place, clear of the bouncer's far side.
                    object->alpha = int16_t(bouncer);
                    a.beta = int16_t(a.beta + 512);
                    moveActorTo(a, origin);
                    recordPlace(origin);
                    return;
                }
                strike(t, special ? a.hitBy : slot);
                lastHit = t;
                // A special object is spent on the first actor it strikes; a thrown object strikes
                // everyone this probe touched before it stops.
                if (special) {
                    a.animActionType = kActionNone;
                    a.life = -1;
                    playHitSample();
                    return;
                }
            }
            if (lastHit >= 0) {
                std::printf(
                    "[AACT] Throw stop: hit object %d (world %d, body %d) %d units ahead, at x=%d z=%d (from x=%d z=%d)\n",
                    lastHit, actors[lastHit].worldObjectIndex, actors[lastHit].body, u, qx, qz, origin.x, origin.z);
                break;
            }
        }
        // The zone test uses the probe's centre point and not its box, so a zone that is merely
        // brushed does not stop the flight.
        if (const RoomBox* zone = findSceneZoneAt(qx, origin.y, qz, a.room); zone && (zone->type == 0 || zone->type == 10)) {
            if (!special)
                std::printf("[AACT] Throw stop: zone type %d (x=%d..%d z=%d..%d) %d units ahead, at x=%d z=%d (from x=%d z=%d)\n",
                            int(zone->type), zone->zv.x1, zone->zv.x2, zone->zv.z1, zone->zv.z2, u, qx, qz, origin.x, origin.z);
            break;
        }
        if (zvHitsRoomHardBox(probe, a.room) > 0) {
            // Reading the first entry relies on the count above being greater than zero.
            const ZV& wall = hardBoxHits[0]->zv;
            if (!special)
                std::printf("[AACT] Throw stop: wall/furniture box x=%d..%d z=%d..%d (test box x=%d..%d z=%d..%d) %d units ahead "
                            "(from x=%d z=%d)\n",
                            wall.x1, wall.x2, wall.z1, wall.z2, probe.x1, probe.x2, probe.z1, probe.z2, u, origin.x, origin.z);
            a.actionX = a.actionY = a.actionZ = 0;
            break;
        }
        // Tested last, so an obstacle right beside the actor is still noticed before the step is
        // accepted. The 100 units of slack match the probe spacing.
        if (qx >= a.zv.x1 - 100 && qx <= a.zv.x2 + 100 && qz >= a.zv.z1 - 100 && qz <= a.zv.z2 + 100) {
            recordPlace(here); // the checked stretch reached the actor: the flight goes on
            return;
        }
    }
    // Reached when an actor, a zone or a hard box stopped the flight. A special object ends here;
    // a thrown one is handed to Throw with the last recorded place, the one before the obstacle.
    playHitSample();
    if (special) {
        a.animActionType = kActionNone;
        a.life = -1;
        return;
    }
    Throw(origin.x, origin.z);
}

} // namespace

// If InitAnim refuses the animation, nothing is stored and an action already under way goes on
// undisturbed.
void hit(int anim, int startFrame, int groupNumber, int hitBoxSize, int hitForce, int nextAnim) {
    if (!InitAnim(anim, 0, nextAnim))
        return;
    Actor& a = *currentActor;
    a.actionAnim = int16_t(anim);
    a.actionFrame = int16_t(startFrame);
    a.animActionType = kActionHitStarted;
    a.hitBoxSize = int16_t(hitBoxSize);
    a.actionParam = int16_t(groupNumber);
    a.hitForce = int16_t(hitForce);
}

// Stores the shot without firing it. updateAnimAction waits for shootFrame, and the step after
// that calls shoot, which reads zvSize and hitForce back from the actor.
void fire(int fireAnim, int shootFrame, int emitPoint, int zvSize, int hitForce, int nextAnim) {
    std::printf("[LIFE] fire() called: fireAnim=%d, shootFrame=%d, emitPoint=%d, zvSize=%d, hitForce=%d, nextAnim=%d\n", fireAnim,
                shootFrame, emitPoint, zvSize, hitForce, nextAnim);
    if (!InitAnim(fireAnim, 2, nextAnim)) {
        std::printf("[LIFE]   -> InitAnim FAILED, gun cannot fire\n");
        return;
    }
    std::printf("[LIFE]   -> InitAnim SUCCESS, setting up actor for firing\n");
    Actor& a = *currentActor;
    a.actionAnim = int16_t(fireAnim);
    a.actionFrame = int16_t(shootFrame);
    a.animActionType = kActionWaitFire;
    a.hitBoxSize = int16_t(zvSize);
    a.actionParam = int16_t(emitPoint);
    a.hitForce = int16_t(hitForce);
    std::printf("[LIFE]   -> Actor %d set to animActionType 4 (WAIT_TIR_ANIM)\n", currentActorIndex);
}

void throwObject(int anim, int frame, int point, int object, int keepAngle, int force, int nextAnim) {
    // The object is checked first, so a bad index does not start a throwing animation with nothing
    // to throw.
    if (!isWorldObject(object, "throwObject") || !InitAnim(anim, 2, nextAnim))
        return;
    Actor& a = *currentActor;
    a.actionAnim = int16_t(anim);
    a.actionFrame = int16_t(frame);
    a.animActionType = kActionWaitThrow;
    a.actionParam = int16_t(point);
    // Clears the offset of an earlier action; until a new one is filled in, the action point is
    // the actor's own place.
    a.actionX = a.actionY = a.actionZ = 0;
    a.hitBoxSize = int16_t(object);
    a.hitForce = int16_t(force);
    WorldObject& o = worldObjects[size_t(object)];
    // A quarter of the 1024-unit circle, applied to the world object itself and therefore lasting
    // beyond the throw.
    if (keepAngle == 0)
        o.gamma = int16_t(o.gamma - 256);
    o.foundFlag |= kFoundThrown;
}

// Advances the current actor's action by one stage, so the effect comes a step after its frame is
// recognised. The animation has to stay on that frame for at least one call, because frames are
// compared for equality.
void updateAnimAction() {
    Actor& a = *currentActor;
    switch (a.animActionType) {
    case kActionHitStarted:
        if (a.anim != a.actionAnim)
            break;
        // Falling through lets the frame be tested in the same step. If the animation is already
        // on its action frame, the state goes straight to hitting and the next step strikes.
        a.animActionType = kActionWaitHitFrame;
        [[fallthrough]];
    case kActionWaitHitFrame:
        // Leaving the animation before the frame calls the hit off, whereas a waiting shot or
        // throw keeps waiting.
        if (a.anim != a.actionAnim)
            a.animActionType = kActionNone;
        else if (a.frame == a.actionFrame)
            a.animActionType = kActionHitting;
        break;
    case kActionHitting: {
        if (a.anim != a.actionAnim)
            a.animActionType = kActionNone; // this step still hits
        // The box is tried again each step until it strikes an animated actor or the animation
        // changes, so an actor that is not animated can be struck several times.
        if (strikeAll(cubeAround(actionPoint(a), a.hitBoxSize), true))
            a.animActionType = kActionNone;
        break;
    }
    case kActionWaitFire:
        if (a.anim == a.actionAnim && a.frame == a.actionFrame) {
            a.animActionType = kActionFire;
            rumbleOnFire(currentActorIndex);
            if (gameId == VELD3 && a.anim == 1147)
                playSample(0);
        }
        break;
    case kActionFire: shoot(a); break;
    case kActionWaitThrow: waitThrow(a); break;
    case kActionThrow: release(a); break;
    // The state is left as it is, so the box strikes whatever it touches on each step until other
    // code changes the action.
    case kActionHitObject: strikeAll(cubeAround(currentPlace(a), a.hitBoxSize), false); break;
    case kActionFlight: fly(a); break;
    default: break;
    }
}
