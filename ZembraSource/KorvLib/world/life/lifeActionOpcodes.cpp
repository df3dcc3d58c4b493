// The opcodes that start an actor's actions (hits, shots, throws, hitting as a thrown object) and
// the special objects it leaves.
#include "data/data.h"
#include "world/world.h"
#include "world/animationActions.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

#include <cstdio>

// The operands are read before the actor is checked, so a script that runs without an actor still
// leaves the cursor on the next instruction. Five operands are plain words, but the force is an
// expression of variable length, so it has to be evaluated exactly here in the sequence.
void lifeHit(LifeRun&) {
    const int16_t anim = readLifeWord();
    const int16_t startFrame = readLifeWord();
    const int16_t group = readLifeWord();
    const int16_t boxSize = readLifeWord();
    const int32_t force = evalVar();
    const int16_t nextAnim = readLifeWord();
    if (currentActor)
        hit(anim, startFrame, group, boxSize, scaleHitForce(force), nextAnim);
}

namespace {

// The operands that FIRE and FIRE_UP_DOWN of the later games share, in their order.
struct ShotOperands {
    // Wider than the other fields because it comes from an expression, while the rest are single
    // script words.
    int32_t anim = 0;
    int16_t frame = 0, emitPoint = 0, emitModel = 0, zvSize = 0, force = 0;
};

// Each read moves the shared cursor, so the order of these statements is the layout of the
// operands in the script and can't be changed.
ShotOperands readShotOperands() {
    ShotOperands shot;
    shot.anim = evalVar();
    shot.frame = readLifeWord();
    shot.emitPoint = readLifeWord();
    shot.emitModel = readLifeWord();
    shot.zvSize = readLifeWord();
    shot.force = readLifeWord();
    return shot;
}

} // namespace

void lifeFire(LifeRun&) {
    // The first game's form is six plain words with no emit model, and its force is passed on
    // unscaled.
    if (gameId == VELD1) {
        int16_t w[6];
        for (int16_t& word : w)
            word = readLifeWord();
        if (currentActor)
            fire(w[0], w[1], w[2], w[3], w[4], w[5]);
        return;
    }
    const ShotOperands shot = readShotOperands();
    const int32_t nextAnim = evalVar();
    if (!currentActor)
        return;
    fire(shot.anim, shot.frame, shot.emitPoint, shot.zvSize, scaleHitForce(shot.force), nextAnim);
    currentActor->fireModel = shot.emitModel;
    // Cleared so that the elevation of an earlier FIRE_UP_DOWN does not carry over to this shot.
    currentActor->fireAlpha = 0;
    std::printf("[LIFE]   -> emit model %d\n", shot.emitModel);
}

void lifeFireUpDown(LifeRun&) {
    const ShotOperands shot = readShotOperands();
    const int16_t elevation = readLifeWord();
    const int32_t nextAnim = evalVar();
    // They are still consumed, as the first of them would otherwise be taken for the next opcode.
    if (gameId == ORVANE) { // two words the fifth game does not use
        readLifeWord();
        readLifeWord();
    }
    if (!currentActor)
        return;
    fire(shot.anim, shot.frame, shot.emitPoint, shot.zvSize, shot.force, nextAnim);
    currentActor->fireModel = shot.emitModel;
    currentActor->fireAlpha = elevation;
}

void lifeThrow(LifeRun&) {
    // Filled by a loop because C++ does not fix the order in which call arguments are evaluated,
    // so seven reads inside the call could swap operands.
    int16_t w[7];
    for (int16_t& word : w)
        word = readLifeWord();
    if (currentActor)
        throwObject(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
}

// Sets the action straight on the actor, with its first word kept in hitBoxSize. The action stays
// until lifeStopHitObject or another action replaces it.
void lifeHitObject(LifeRun&) {
    const int16_t flags = readLifeWord();
    const int16_t force = readLifeWord();
    if (!currentActor)
        return;
    Actor& a = *currentActor;
    a.animActionType = kActionHitObject;
    a.hitBoxSize = flags;
    a.hitForce = force;
    a.actionParam = -1;
}

// Ends only the action that lifeHitObject starts: if another action has taken over since, its box
// size and force are left alone.
void lifeStopHitObject(LifeRun&) {
    if (!currentActor || currentActor->animActionType != kActionHitObject)
        return;
    Actor& a = *currentActor;
    a.animActionType = kActionNone;
    a.hitBoxSize = 0;
    a.hitForce = 0;
    a.actionParam = -1;
}

// Kinds 0 and 4 take the actor's own position, angles and box. Kind 1 is moved by the action point
// and gets only the negated beta. Another kind consumes its word and creates nothing.
void lifeSpecial(LifeRun&) {
    const int16_t kind = readLifeWord();
    if (!currentActor)
        return;
    const Actor& a = *currentActor;
    const int x = a.roomX + a.stepX, y = a.roomY + a.stepY, z = a.roomZ + a.stepZ;
    if (kind == 0 || kind == 4)
        InitSpecialObjet(kind, x, y, z, a.floor, a.room, a.alpha, a.beta, a.gamma, &a.zv);
    else if (kind == 1) // from the action point, the hand or the emit point
        InitSpecialObjet(1, x + a.actionX, y + a.actionY, z + a.actionZ, a.floor, a.room, 0, -a.beta, 0);
}
