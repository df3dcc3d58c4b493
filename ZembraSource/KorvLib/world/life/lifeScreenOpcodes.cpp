// Room-wide screen states set by the scripts: light, shaking, water and ground level; and the
// opcodes whose operands change nothing.
#include "data/data.h"
#include "frontend/frontend.h"
#include "world/gameState.h"
#include "world/world.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

#include <cstdio>

namespace {

// Logical number of the first game's constant that keeps the light as it is.
constexpr int32_t kCVarLightLocked = 12;

// Can be true only in the first game, where the constant must exist and be non-zero. An index past
// the end of CVars counts as unlocked.
bool isLightLocked() {
    if (gameId != VELD1)
        return false;
    if (!hasCVar(kCVarLightLocked))
        return false;
    const int32_t index = findCVarIndex(kCVarLightLocked);
    return index < int32_t(CVars.size()) && CVars[size_t(index)] != 0;
}

} // namespace

void lifeLight(LifeRun&) {
    // Read before the lock test, so the cursor passes the operand even when the light stays as it
    // is.
    const int16_t lit = readLifeWord();
    if (isLightLocked())
        return;
    // An operand of 1 gives 0 (lit) and 0 gives 2 (dark).
    const int16_t darkness = int16_t(2 - 2 * lit);
    if (darkness == roomDarkness)
        return;
    std::printf("[LIFE] LIGHT: the room is %s (script %d)\n", darkness != 0 ? "dark" : "lit", currentLifeNumber);
    if (darkness != 0)
        markRoomDark();
    roomDarkness = darkness;
    lightChanged = 1;
}

void lifeShaking(LifeRun&) {
    const int16_t amplitude = readLifeWord();
    // The old value serves only the log: repeating an amplitude prints nothing but still calls
    // stopShake or setShakeAmplitude.
    const int16_t before = shakeAmplitude;
    shakeAmplitude = amplitude;
    if (amplitude == 0)
        stopShake();
    else
        setShakeAmplitude(amplitude);
    if (shakeAmplitude != before)
        std::printf("[LIFE] LM_SHAKING set to amplitude %d\n", shakeAmplitude);
}

void lifeWater(LifeRun&) {
    // In this game the opcode consumes no word and leaves LM_WATER alone.
    if (gameId == ORVANE)
        return;
    LM_WATER = readLifeWord();
    std::printf("[LIFE] LM_WATER set to %d\n", LM_WATER);
}

void lifeSetGround(LifeRun&) {
    groundLevel = readLifeWord();
    std::printf("[LIFE] SET_GROUND %d\n", groundLevel);
}

// The layout is looked up by canonical number for the running game, which decides how many words
// are passed over.
void lifeSkipOperands(LifeRun& run) { skipLifeOperands(getLifeOperandFormat(gameId, run.canonical), gameId); }
