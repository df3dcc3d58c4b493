// The opcode handlers the interpreter has so far, by group.
#pragma once
#include <cstdint>

struct LifeRun;

// Control flow: IFs, GOTO, SWITCH, CASE, MULTI_CASE, END, RETURN and the empty opcode.
void lifeIfCompare(LifeRun& run);
void lifeIfRange(LifeRun& run);
void lifeGoto(LifeRun& run);
void lifeSwitch(LifeRun& run);
void lifeCase(LifeRun& run);
void lifeMultiCase(LifeRun& run);
void lifeEnd(LifeRun& run);
void lifeNothing(LifeRun& run);
// Game variables: VAR, INC, DEC, ADD, SUB.
void lifeVar(LifeRun& run);
void lifeInc(LifeRun& run);
void lifeDec(LifeRun& run);
void lifeAdd(LifeRun& run);
void lifeSub(LifeRun& run);
// Game constants: C_VAR and MODIF_C_VAR; RND_FREQ reads its word and does nothing.
void lifeConstant(LifeRun& run);
void lifeSkipWord(LifeRun& run);
// The running actor: LIFE, LIFE_MODE, TYPE, TEST_COL, START_CHRONO, STAGE_LIFE and the FOUND_ fields.
void lifeSetLife(LifeRun& run);
void lifeSetLifeMode(LifeRun& run);
void lifeSetType(LifeRun& run);
void lifeTestCol(LifeRun& run);
void lifeStartChrono(LifeRun& run);
void lifeStageLife(LifeRun& run);
void lifeFoundField(LifeRun& run);
// Inventories: IN_HAND, INVENTORY, SET_INVENTORY, DEL_INVENTORY.
void lifeInHand(LifeRun& run);
void lifeInventory(LifeRun& run);
void lifeSetInventory(LifeRun& run);
void lifeDelInventory(LifeRun& run);
// World objects: FOUND, TAKE, DELETE, DROP, PUT, PUT_AT.
void lifeFound(LifeRun& run);
void lifeTake(LifeRun& run);
void lifeDelete(LifeRun& run);
void lifeDrop(LifeRun& run);
void lifePut(LifeRun& run);
void lifePutAt(LifeRun& run);
// Floors, rooms and the camera: STAGE, CAMERA_TARGET. setStage is STAGE for the current actor (also
// for the native scripts): its new floor, room and position; the camera's actor asks for the floor
// or room change, another actor is re-based on the current room.
void setStage(int32_t floor, int32_t room, int32_t x, int32_t y, int32_t z);
void lifeStage(LifeRun& run);
void lifeCameraTarget(LifeRun& run);

// The end of the game: GAME_OVER, WAIT_GAME_OVER; and CALL_INVENTORY.
void lifeGameOver(LifeRun& run);
void lifeWaitGameOver(LifeRun& run);
void lifeCallInventory(LifeRun& run);
// Animations and bodies: ANIM_ONCE, ANIM_ALL_ONCE, ANIM_RESET, ANIM_REPEAT, ANIM_MOVE, BODY,
// BODY_RESET, ANIM_HYBRIDE_ONCE and ANIM_HYBRIDE_REPEAT.
void lifeAnimOnce(LifeRun& run);
void lifeAnimRepeat(LifeRun& run);
void lifeAnimMove(LifeRun& run);
void lifeBody(LifeRun& run);
void lifeBodyReset(LifeRun& run);
void lifeAnimHybrid(LifeRun& run);
// Angles and movement: SET_BETA, SET_ALPHA, ANGLE, COPY_ANGLE, MANUAL_ROT, RESET_MOVE_MANUAL,
// MOVE, DO_MOVE, CONTINUE_TRACK, UP_COOR_Y.
void lifeTurnTo(LifeRun& run);
void lifeAngle(LifeRun& run);
void lifeCopyAngle(LifeRun& run);
void lifeManualRot(LifeRun& run);
void lifeResetMoveManual(LifeRun& run);
void lifeMove(LifeRun& run);
void lifeDoMove(LifeRun& run);
void lifeContinueTrack(LifeRun& run);
void lifeUpCoorY(LifeRun& run);
// Collision boxes: DO_REAL_ZV, DO_ROT_ZV, DO_MAX_ZV, DO_CARRE_ZV, DEF_ZV, DEF_ABS_ZV, GET_HARD_CLIP.
void lifeBodyZv(LifeRun& run);
void lifeDefZv(LifeRun& run);
void lifeDefAbsZv(LifeRun& run);
void lifeGetHardClip(LifeRun& run);
// Actions: HIT, FIRE, FIRE_UP_DOWN, THROW, HIT_OBJECT, STOP_HIT_OBJECT, SPECIAL.
void lifeHit(LifeRun& run);
void lifeFire(LifeRun& run);
void lifeFireUpDown(LifeRun& run);
void lifeThrow(LifeRun& run);
void lifeHitObject(LifeRun& run);
void lifeStopHitObject(LifeRun& run);
void lifeSpecial(LifeRun& run);
// The running actor's world object; null (with a log line naming `what`) when its number names none.
struct WorldObject;
WorldObject* lifeActorWorldObject(const char* what);

// Operand `position` of an opcode, a word or an expression as this game's layout has it.
int32_t readLifeOperand(int canonical, int position);
