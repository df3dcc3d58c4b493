// Control flow of the scripts: conditions, jumps, switches and the end of a run.
#include "world/life/lifeCursor.h"
#include "world/world.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

// These handlers read their operands at the shared life cursor and end a test by telling
// readLifeJump whether to take the jump. The jump is taken when an IF fails, so the instructions
// after it run when it holds. lifeSwitch leaves its value in the run for the case handlers that
// follow, and lifeEnd raises the flag that ends the loop of processLife.
void lifeIfCompare(LifeRun& run) {
    const int32_t a = evalVar();
    const int32_t b = evalVar();
    bool holds = false;
    switch (run.canonical) {
    case LM_IF_EGAL: holds = a == b; break;
    case LM_IF_DIFFERENT: holds = a != b; break;
    case LM_IF_SUP_EGAL: holds = a >= b; break;
    case LM_IF_SUP: holds = a > b; break;
    case LM_IF_INF_EGAL: holds = a <= b; break;
    default: holds = a < b; break;
    }
    readLifeJump(!holds);
}

void lifeIfRange(LifeRun& run) {
    const int16_t value = int16_t(evalVar());
    const int16_t low = int16_t(evalVar());
    const int16_t high = int16_t(evalVar());
    const bool in = low <= value && value <= high;
    readLifeJump(run.canonical == LM_IF_IN ? !in : in);
}

void lifeGoto(LifeRun&) { readLifeJump(true); }

void lifeSwitch(LifeRun& run) { run.switchValue = evalVar(); }

void lifeCase(LifeRun& run) {
    const int16_t value = readLifeWord();
    readLifeJump(value != run.switchValue);
}

void lifeMultiCase(LifeRun& run) {
    const int16_t count = readLifeWord();
    bool match = false;
    // Every case word is read even after a match, because the jump operand stands behind the list.
    // Stopping early would take a case value for the jump.
    for (int i = 0; i < count && !lifeRunFault; ++i)
        match = (readLifeWord() == run.switchValue) || match;
    readLifeJump(!match);
}

void lifeEnd(LifeRun& run) { run.stop = true; }

void lifeNothing(LifeRun&) {}
