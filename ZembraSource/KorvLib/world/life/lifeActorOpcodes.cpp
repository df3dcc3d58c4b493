// The opcodes that change the running actor: its life, life mode, type, collision test, chrono,
// and the found fields and stage life of its world object.
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "world/world.h"
#include "world/actor.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"
#include "world/worldObject.h"

#include <cstdio>

// Null means that there is no actor or that isLifeObject refused its object number. Callers read
// their operands first, then treat null as nothing to change. The pointer goes into worldObjects,
// so don't keep it across a reload of that list.
WorldObject* lifeActorWorldObject(const char* what) {
    if (!currentActor)
        return nullptr;
    const int object = currentActor->worldObjectIndex;
    if (!isLifeObject(object, what))
        return nullptr;
    return &worldObjects[size_t(object)];
}

void lifeSetLife(LifeRun&) {
    const int16_t life = readLifeWord();
    // Setting the life it already has ends here, so the log line and the rumble come only with a
    // real change.
    if (!currentActor || currentActor->life == life)
        return;
    std::printf("[LIFE] Object %d: life %d -> %d (script %d)\n", currentActor->worldObjectIndex, currentActor->life, life,
                currentLifeNumber);
    if (gameId == VELD3 && life == 8)
        rumbleOnDeath();
    currentActor->life = life;
}

void lifeSetLifeMode(LifeRun&) {
    const int16_t mode = readLifeWord();
    if (!currentActor)
        return;
    // In the later games only the low two bits decide whether the mode changes. With lifeMode 5,
    // mode 1 counts as equal (5 & 3 = 1) and the 5 stays, while mode 2 replaces the whole field
    // and drops the higher bit.
    const bool lowBitsOnly = gameId >= VELD2;
    const int16_t compared = lowBitsOnly ? int16_t(currentActor->lifeMode & 3) : currentActor->lifeMode;
    if (mode != compared)
        currentActor->lifeMode = mode;
}

void lifeSetType(LifeRun&) {
    const uint16_t type = uint16_t(readLifeWord());
    if (!currentActor)
        return;
    const uint16_t old = currentActor->flags;
    // The two masks share no bit and together cover all sixteen, so the script sets its own bits
    // and the engine's survive. Old 0x0013 with type 0x0040 gives 0x0002 + 0x0040 = 0x0042.
    currentActor->flags = uint16_t((old & 0xFA2E) + (type & 0x05D1));
    if (gameId == VELD1)
        return;
    // Compares the old flags with the requested type, so that the clean-up runs only when the
    // animated bit changes and not each time a script repeats its type.
    if ((old & kActorAnimated) && !(type & kActorAnimated))
        stopActorAnimation(currentActorIndex);
    else if (!(old & kActorAnimated) && (type & kActorAnimated) && !(old & kActorDrawn))
        releaseDrawnRect(currentActorIndex);
}

void lifeTestCol(LifeRun&) {
    const int16_t on = readLifeWord();
    if (!currentActor)
        return;
    // Only bit 0 belongs to this opcode; the other bits of testCol are kept.
    if (on)
        currentActor->testCol = int16_t(currentActor->testCol | 1);
    else
        currentActor->testCol = int16_t(currentActor->testCol & ~1);
}

// The CHRONO test reads this timer back, divided by 60.
void lifeStartChrono(LifeRun&) {
    if (currentActor)
        startChrono(&currentActor->chrono);
}

void lifeStageLife(LifeRun&) {
    const int16_t life = readLifeWord();
    if (WorldObject* object = lifeActorWorldObject("STAGE_LIFE"))
        object->stageLife = life;
}

// Serves five opcodes: the canonical number picks both the field to write and the name used for
// the log.
void lifeFoundField(LifeRun& run) {
    const int16_t value = readLifeWord();
    WorldObject* object = lifeActorWorldObject(getLifeOpcodeName(run.canonical));
    if (!object)
        return;
    switch (run.canonical) {
    case LM_FOUND_NAME: object->foundName = value; break;
    case LM_FOUND_BODY: object->foundBody = value; break;
    case LM_FOUND_LIFE: object->foundLife = value; break;
    // The top three bits survive, as the FOUND and OBJ_FOUND tests read state from them. A flag of
    // 0x8005 given 0x0012 becomes 0x8012. High bits in the value itself are added, not masked off.
    case LM_FOUND_FLAG: object->foundFlag = uint16_t((object->foundFlag & 0xE000) | uint16_t(value)); break;
    // The weight is kept in trackPosition, so whatever reads that field of this object sees the
    // weight.
    case LM_FOUND_WEIGHT: object->trackPosition = value; break;
    default: break;
    }
}
