// Actions tied to an animation (hits, shots, throws, thrown objects in flight) and the special
// objects that shots, impacts and smoke leave.
#pragma once
#include <cstdint>

#include "world/zv.h"

// The action states of an actor (its animActionType).
enum AnimActionState : int16_t {
    kActionNone = 0,
    kActionHitStarted = 1,
    kActionHitting = 2,
    kActionIdle = 3,
    kActionWaitFire = 4,
    kActionFire = 5,
    kActionWaitThrow = 6,
    kActionThrow = 7,
    kActionHitObject = 8,
    kActionFlight = 9,
    kActionWaitHitFrame = 10,
};

// On the current actor: a hit with the animation, from its frame startFrame on, by a box of half
// size hitBoxSize around the action point.
void hit(int anim, int startFrame, int groupNumber, int hitBoxSize, int hitForce, int nextAnim);
// On the current actor: a shot at frame shootFrame of fireAnim from the emit point.
void fire(int fireAnim, int shootFrame, int emitPoint, int zvSize, int hitForce, int nextAnim);
// On the current actor: a throw of a world object at a frame of the animation.
void throwObject(int anim, int frame, int point, int object, int keepAngle, int force, int nextAnim);
// One step of the current actor's action.
void updateAnimAction();
// Whether special objects of the kind are made without a particle block (their frame field, 0,
// is then no handle of theirs).
bool isBlocklessSpecialObject(int kind);
// A special object of a kind (0 to 5) in the first free actor slot; the slot, or -1.
int32_t InitSpecialObjet(int kind, int x, int y, int z, int floor, int room, int alpha, int beta, int gamma,
                         const ZV* zv = nullptr);
