// Which canonical opcode runs which handler; the others wait for theirs.
#include "world/life/lifeInterpreter.h"
#include "world/world.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

LifeOpcodeHandler lifeOpcodeHandlers[kLifeCanonicalOpcodes] = {};

namespace {
const bool handlersFilled = [] {
    LifeOpcodeHandler* h = lifeOpcodeHandlers;
    for (int c = LM_IF_EGAL; c <= LM_IF_INF; ++c)
        h[c] = lifeIfCompare;
    h[LM_IF_IN] = lifeIfRange;
    h[LM_IF_OUT] = lifeIfRange;
    h[LM_GOTO] = lifeGoto;
    h[LM_SWITCH] = lifeSwitch;
    h[LM_CASE] = lifeCase;
    h[LM_MULTI_CASE] = lifeMultiCase;
    h[LM_END] = lifeEnd;
    h[LM_RETURN] = lifeEnd;
    h[LM_NOP_103] = lifeNothing;
    h[LM_VAR] = lifeVar;
    h[LM_INC] = lifeInc;
    h[LM_DEC] = lifeDec;
    h[LM_ADD] = lifeAdd;
    h[LM_SUB] = lifeSub;
    return true;
}();
} // namespace
