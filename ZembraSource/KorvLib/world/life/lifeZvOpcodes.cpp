// The opcodes that make an actor's collision box: from its body (rotated, widest, square, posed),
// from the script's numbers, and the first game's hard box around it.
#include "data/data.h"
#include "world/world.h"
#include "world/animation.h"
#include "world/collision.h"
#include "world/collisionBoxes.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

#include <cstdio>

void lifeBodyZv(LifeRun& run) {
    if (!currentActor)
        return;
    Actor& a = *currentActor;
    if (run.canonical == LM_DO_REAL_ZV) {
        computeRealZv(a);
        return;
    }
    const Body* body = findActorBody(a.body);
    if (!body) {
        std::printf("[LIFE] %s: object %d has no body (%d): its box stays\n", getLifeOpcodeName(run.canonical),
                    a.worldObjectIndex, a.body);
        return;
    }
    switch (run.canonical) {
    case LM_DO_ROT_ZV: getRotZv(*body, a.zv, a.alpha, getDrawBeta(a), a.gamma); break;
    case LM_DO_MAX_ZV: getMaxZv(*body, a.zv); break;
    default: getCarreZv(*body, a.zv); break;
    }
    moveZv(a.zv, a.roomX, a.roomY, a.roomZ);
    a.realZv = 0;
}

namespace {

// The six words of DEF_ZV and DEF_ABS_ZV: x1, x2, y1, y2, z1, z2.
ZV readZvWords() {
    int16_t w[6];
    for (int16_t& word : w)
        word = readLifeWord();
    return ZV{w[0], w[1], w[2], w[3], w[4], w[5]};
}

} // namespace

void lifeDefZv(LifeRun&) {
    const ZV box = readZvWords();
    if (!currentActor)
        return;
    Actor& a = *currentActor;
    a.zv = box;
    moveZv(a.zv, a.roomX + a.stepX, a.roomY + a.stepY, a.roomZ + a.stepZ);
    a.realZv = 0;
}

void lifeDefAbsZv(LifeRun&) {
    const ZV box = readZvWords();
    if (!currentActor)
        return;
    currentActor->zv = box;
    currentActor->realZv = 0;
}

void lifeGetHardClip(LifeRun&) {
    if (currentActor)
        getHardClip();
}
