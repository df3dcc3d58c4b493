// The opcodes on world objects: found by the player, taken, deleted, held, dropped and put down.
#include "data/data.h"
#include "world/world.h"
#include "world/inventory.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"
#include "world/objectPlacement.h"
#include "world/worldObject.h"

#include <cstdio>

namespace {

// Bit 14 of foundFlag. It is ORed in, so the object's other flag bits survive.
constexpr uint16_t kPlacedFlag = 0x4000;

} // namespace

void putObject(int16_t x, int16_t y, int16_t z, int16_t room, int16_t floor, int16_t alpha, int16_t beta, int16_t gamma,
               int32_t object) {
    // An object number that fails the check leaves everything untouched; past this point it is
    // used directly as an index into worldObjects.
    if (!isLifeObject(object, "PUT"))
        return;
    WorldObject& o = worldObjects[size_t(object)];
    o.x = x, o.y = y, o.z = z;
    o.room = room, o.floor = floor;
    o.alpha = alpha, o.beta = beta, o.gamma = gamma;
    removeFromInventory(object);
    o.foundFlag |= kPlacedFlag;
}

void dropObject(int32_t object, int32_t reference) {
    if (!isLifeObject(object, "DROP") || !isLifeObject(reference, "DROP"))
        return;
    // The reference is another world object, not a position, so both numbers had to pass the check
    // above.
    if (gameId == VELD2 || gameId == VELD3)
        Drop(object, reference);
    else
        PutAt(object, reference);
}

void lifeFound(LifeRun& run) {
    // The word is read before the check, so the cursor moves past the operand even when the object
    // is rejected.
    const int16_t object = readLifeWord();
    if (isLifeObject(object, "FOUND"))
        foundObject(object, gameId != VELD1 && run.callFoundLife ? 2 : 1);
}

void lifeTake(LifeRun&) {
    const int16_t object = readLifeWord();
    if (isLifeObject(object, "TAKE"))
        takeObject(object);
}

void lifeDelete(LifeRun& run) {
    // Read ahead of the latch test, because a skipped delete must still consume its operand.
    const int32_t object = readLifeOperand(run.canonical, 0);
    // The latch cancels a single DELETE of the life it names: it resets to -1 here, so the next
    // one goes through.
    if (scriptFixLatch == currentLifeNumber) {
        scriptFixLatch = -1;
        return;
    }
    if (!isLifeObject(object, "DELETE"))
        return;
    std::printf("[LIFE] Object %d (life %d) deletes world object %d\n", currentActorIndex, currentLifeNumber, object);
    deleteObject(object);
    WorldObject& o = worldObjects[size_t(object)];
    // Only objects with a found body are marked as placed; VELD1 also clears their held bit first.
    if (o.foundBody != -1) {
        if (gameId == VELD1)
            o.foundFlag &= uint16_t(~kFoundHeld);
        o.foundFlag |= kPlacedFlag;
    }
}

void lifeDrop(LifeRun& run) {
    const int32_t object = readLifeOperand(run.canonical, 0);
    const int32_t reference = readLifeOperand(run.canonical, 1);
    dropObject(object, reference);
}

void lifePut(LifeRun&) {
    // Word 0 is the object, words 1 to 8 are x, y, z, room, floor, alpha, beta and gamma;
    // putObject takes the object last.
    int16_t w[9];
    for (int16_t& word : w)
        word = readLifeWord();
    putObject(w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[0]);
}

void lifePutAt(LifeRun& run) {
    // Both operands are read before either is checked, keeping the cursor in step.
    const int32_t object = readLifeOperand(run.canonical, 0);
    const int32_t reference = readLifeOperand(run.canonical, 1);
    if (isLifeObject(object, "PUT_AT") && isLifeObject(reference, "PUT_AT"))
        PutAt(object, reference);
}
