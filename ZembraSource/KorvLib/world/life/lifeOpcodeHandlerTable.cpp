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
    h[LM_C_VAR] = lifeConstant;
    h[LM_MODIF_C_VAR] = lifeConstant;
    h[LM_RND_FREQ] = lifeSkipWord;
    h[LM_GET_MATRICE] = lifeNothing;
    h[LM_LIFE] = lifeSetLife;
    h[LM_LIFE_MODE] = lifeSetLifeMode;
    h[LM_TYPE] = lifeSetType;
    h[LM_TEST_COL] = lifeTestCol;
    h[LM_START_CHRONO] = lifeStartChrono;
    h[LM_STAGE_LIFE] = lifeStageLife;
    for (int c : {LM_FOUND_NAME, LM_FOUND_BODY, LM_FOUND_LIFE, LM_FOUND_FLAG, LM_FOUND_WEIGHT})
        h[c] = lifeFoundField;
    h[LM_IN_HAND] = lifeInHand;
    h[LM_INVENTORY] = lifeInventory;
    h[LM_SET_INVENTORY] = lifeSetInventory;
    h[LM_DEL_INVENTORY] = lifeDelInventory;
    h[LM_FOUND] = lifeFound;
    h[LM_TAKE] = lifeTake;
    h[LM_DELETE] = lifeDelete;
    h[LM_DROP] = lifeDrop;
    h[LM_PUT] = lifePut;
    h[LM_PUT_AT] = lifePutAt;
    h[LM_STAGE] = lifeStage;
    h[LM_CAMERA_TARGET] = lifeCameraTarget;
    return true;
}();
} // namespace
