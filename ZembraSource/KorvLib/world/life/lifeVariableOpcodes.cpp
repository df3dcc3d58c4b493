// The game variables written by the scripts; 16-bit arithmetic that wraps.
#include "data/data.h"
#include "world/world.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/worldObject.h"

#include <cstdio>

namespace {

// The game-3 scripts that must not lower variable 319 back to 10 once it has passed it.
constexpr int32_t scriptFixLives[] = {734, 872, 873, 908, 944, 954, 955, 1090, 1220};

// varsSize counts bytes and a variable takes two, so a size of 400 allows indexes 0 to 199. Null
// tells the caller to drop the write.
int16_t* variable(int index) {
    if (vars && index >= 0 && index < varsSize / 2)
        return &vars[index];
    if (isNewLifeFault(LifeFault::variableWriteOutOfBounds, index))
        std::printf("[LIFE] Variable %d out of bounds (size %d) in script %d: ignored\n", index, varsSize / 2,
                    currentLifeNumber);
    return nullptr;
}

bool isScriptFixLife(int32_t life) {
    for (int32_t fixed : scriptFixLives)
        if (fixed == life)
            return true;
    return false;
}

} // namespace

void lifeVar(LifeRun&) {
    const int index = readLifeWord();
    // Evaluated before the index is checked, so the cursor passes the whole instruction even when
    // the write is ignored.
    const int32_t value = evalVar();
    int16_t* slot = variable(index);
    if (!slot)
        return;
    // With variable 319 at 12, script 734 writing 10 leaves 12 and puts 734 in scriptFixLatch;
    // with the variable at 9 the write goes through.
    if (gameId == VELD3 && index == 319 && value == 10 && *slot >= 10 && isScriptFixLife(currentLifeNumber)) {
        scriptFixLatch = currentLifeNumber;
        return;
    }
    *slot = int16_t(value);
}

// The sum is made in int and cut back to 16 bits: 32767 becomes -32768.
void lifeInc(LifeRun&) {
    if (int16_t* slot = variable(readLifeWord()))
        *slot = int16_t(*slot + 1);
}

void lifeDec(LifeRun&) {
    if (int16_t* slot = variable(readLifeWord()))
        *slot = int16_t(*slot - 1);
}

// Wraps in the same way: 32000 plus 1000 is stored as -32536.
void lifeAdd(LifeRun&) {
    const int index = readLifeWord();
    const int32_t value = evalVar();
    if (int16_t* slot = variable(index))
        *slot = int16_t(*slot + value);
}

void lifeSub(LifeRun&) {
    const int index = readLifeWord();
    const int32_t value = evalVar();
    if (int16_t* slot = variable(index))
        *slot = int16_t(*slot - value);
}

void lifeConstant(LifeRun&) {
    const int index = readLifeWord();
    const int32_t value = evalVar();
    if (index < 0 || index >= int(CVars.size())) {
        if (isNewLifeFault(LifeFault::constantWriteOutOfBounds, index))
            std::printf("[LIFE] Constant %d out of bounds (size %d) in script %d: ignored\n", index, int(CVars.size()),
                        currentLifeNumber);
        return;
    }
    CVars[size_t(index)] = int16_t(value);
    // The adjustment runs for constant 2 alone, once its new value is stored.
    if (index == 2)
        adjustHeroLifeForDifficulty();
}

// Without this read the cursor would stay on the operand, which would then be taken for the next
// opcode.
void lifeSkipWord(LifeRun&) { readLifeWord(); }
