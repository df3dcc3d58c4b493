// Which canonical opcode runs which handler; the others wait for theirs.
#include "world/life/lifeInterpreter.h"
#include "world/world.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"

// Indexed by canonical opcode. A null slot means that no handler is registered for that opcode.
LifeOpcodeHandler lifeOpcodeHandlers[kLifeCanonicalOpcodes] = {};

namespace {
// The lambda runs once during static initialization, and the bool exists only to give it a place
// to run. The array starts out as constant nulls, so nothing clears it after the fill, but code in
// another file's static initializers could still see it empty.
const bool handlersFilled = [] {
    LifeOpcodeHandler* h = lifeOpcodeHandlers;
    // Relies on the six comparisons being consecutive, 4 to 9.
    for (int c = LM_IF_EGAL; c <= LM_IF_INF; ++c)
        h[c] = lifeIfCompare;
    // Opcodes that share a handler can be told apart by run.canonical.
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
    // C_VAR (60) exists only in the first game and MODIF_C_VAR (95) only in the later ones; both
    // take a word and an expression.
    h[LM_C_VAR] = lifeConstant;
    h[LM_MODIF_C_VAR] = lifeConstant;
    // Ignored, yet its one operand word has to be consumed or the next opcode would be read from
    // it.
    h[LM_RND_FREQ] = lifeSkipWord;
    h[LM_GET_MATRICE] = lifeNothing;
    h[LM_LIFE] = lifeSetLife;
    h[LM_LIFE_MODE] = lifeSetLifeMode;
    h[LM_TYPE] = lifeSetType;
    h[LM_TEST_COL] = lifeTestCol;
    h[LM_START_CHRONO] = lifeStartChrono;
    h[LM_STAGE_LIFE] = lifeStageLife;
    // These numbers are scattered (48, 49, 50, 55, 67), so they are listed instead of looped over
    // as a range.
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
    // The end of the game, animations, movement, collision boxes and actions.
    h[LM_GAME_OVER] = lifeGameOver;
    h[LM_WAIT_GAME_OVER] = lifeWaitGameOver;
    h[LM_CALL_INVENTORY] = lifeCallInventory;
    for (int c : {LM_ANIM_ONCE, LM_ANIM_ALL_ONCE, LM_ANIM_RESET})
        h[c] = lifeAnimOnce;
    h[LM_ANIM_REPEAT] = lifeAnimRepeat;
    h[LM_ANIM_MOVE] = lifeAnimMove;
    h[LM_BODY] = lifeBody;
    h[LM_BODY_RESET] = lifeBodyReset;
    h[LM_ANIM_HYBRIDE_ONCE] = lifeAnimHybrid;
    h[LM_ANIM_HYBRIDE_REPEAT] = lifeAnimHybrid;
    h[LM_SET_BETA] = lifeTurnTo;
    h[LM_SET_ALPHA] = lifeTurnTo;
    h[LM_ANGLE] = lifeAngle;
    h[LM_COPY_ANGLE] = lifeCopyAngle;
    h[LM_MANUAL_ROT] = lifeManualRot;
    h[LM_RESET_MOVE_MANUAL] = lifeResetMoveManual;
    h[LM_MOVE] = lifeMove;
    h[LM_DO_MOVE] = lifeDoMove;
    h[LM_CONTINUE_TRACK] = lifeContinueTrack;
    h[LM_UP_COOR_Y] = lifeUpCoorY;
    for (int c : {LM_DO_REAL_ZV, LM_DO_ROT_ZV, LM_DO_MAX_ZV, LM_DO_CARRE_ZV})
        h[c] = lifeBodyZv;
    h[LM_DEF_ZV] = lifeDefZv;
    h[LM_DEF_ABS_ZV] = lifeDefAbsZv;
    h[LM_GET_HARD_CLIP] = lifeGetHardClip;
    h[LM_HIT] = lifeHit;
    h[LM_FIRE] = lifeFire;
    h[LM_FIRE_UP_DOWN] = lifeFireUpDown;
    h[LM_THROW] = lifeThrow;
    h[LM_HIT_OBJECT] = lifeHitObject;
    h[LM_STOP_HIT_OBJECT] = lifeStopHitObject;
    h[LM_SPECIAL] = lifeSpecial;
    return true;
}();
} // namespace
