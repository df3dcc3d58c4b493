// The run-time of the translated LIFE scripts (life/nativeLifeHelpers.cpp): one statement per
// opcode, the tests' values, the statement groups that act on another world object and the
// registration. Included by the generated scripts, their run-time, the translator and tests only.
#pragma once
#include <cstdint>

#include "world/life/nativeLife.h"

struct Actor;

// The translated scripts (generated/nativeLifeScripts_generated.cpp, written by the translator
// of life/nativeLifeTranslator.cpp): hands each to registerNativeLifeScriptIfSafe with the stamp
// of the bytecode it was translated from.
void registerGeneratedNativeLifeScripts();

// Registers a translated script when its current entry holds no opcode that only the interpreter
// may run; the stamp is checked against the entry when the scripts are validated.
void registerNativeLifeScriptIfSafe(int32_t lifeNumber, NativeLifeScript function, LifeBytecodeStamp source);
// One statement per opcode, for the current actor, with the operands in bytecode order (an
// expression as its value); the interpreter's handler of the opcode does the work.
void life_DoMove();
void life_AnimOnce(int anim, int next);
void life_AnimAllOnce(int anim, int next);
void life_Body(int body);
void life_AnimRepeat(int anim);
void life_AnimMove(int stand, int walk, int run, int stop, int walkBackward, int turnRight, int turnLeft);
void life_Move(int mode, int track);
void life_Hit(int anim, int frame, int type, int range, int hitBy, int force);
void life_Message(int message);
void life_MessageValue(int message, int value);
void life_LifeMode(int mode);
void life_Camera();
void life_StartChrono();
void life_Found(int object);
void life_SetLife(int life);
void life_Delete(int object);
void life_Take(int object);
void life_InHand(int object);
void life_Read(int document, int picture, int voice);
void life_AnimSample(int sample, int anim, int frame);
void life_Special(int type);
void life_DoRealZv();
void life_Sample(int sample);
void life_Type(int flags);
void life_GameOver();
void life_ManualRot();
void life_RndFreq(int frequency);
void life_Music(int music);
void life_SetBeta(int beta, int speed);
void life_DoRotZv();
void life_Stage(int floor, int room, int x, int y, int z);
void life_FoundName(int message);
void life_FoundFlag(int flags);
void life_FoundLife(int life);
void life_CameraTarget(int object);
void life_Drop(int object, int reference);
void life_Fire(int anim, int frame, int hotPoint, int range, int hitBy, int force);
void life_TestCol(int on);
void life_FoundBody(int body);
void life_SetAlpha(int alpha, int speed);
void life_StopBeta();
void life_DoMaxZv();
void life_Put(int x, int y, int z, int room, int floor, int alpha, int beta, int gamma, int object);
void life_DoNormalZv();
void life_DoCarreZv();
void life_SampleThen(int sample, int next);
void life_Light(int dark);
void life_Shaking(int amplitude);
void life_Inventory(int on);
void life_FoundWeight(int weight);
void life_UpCoorY();
void life_Speed(int speed);
void life_PutAt(int object, int reference);
void life_DefZv(int x1, int x2, int y1, int y2, int z1, int z2);
void life_HitObject(int flags, int force);
void life_GetHardClip();
void life_Angle(int alpha, int beta, int gamma);
void life_RepSample(int sample, int frequency);
void life_Throw(int anim, int frame, int hotPoint, int object, int angle, int speed, int rotation);
void life_Water(int on);
void life_Picture(int picture, int delay, int sample);
void life_StopSample();
void life_NextMusic(int music);
void life_FadeMusic(int music);
void life_StopHitObject();
void life_CopyAngle(int object);
void life_EndSequence();
void life_SampleThenRepeat(int sample, int next);
void life_WaitGameOver();
void life_GetMatrice(int matrix);
void life_StageLife(int life);
void life_ContinueTrack();
void life_AnimReset(int anim, int next);
void life_ResetMoveManual();
void life_Pluie(int on);
void life_AnimHybrideOnce(int anim, int body);
void life_AnimHybrideRepeat(int anim, int body);
void life_CallInventory();
void life_BodyReset(int body, int anim);
void life_DelInventory(int object);
void life_SetInventory(int inventory);
void life_PlaySequence(int sequence, int fadeIn, int fadeOut);
void life_2dAnimSample(int sample, int anim, int frame);
void life_SetGround(int ground);
void life_Nop();
void life_DefAbsZv(int x1, int x2, int y1, int y2, int z1, int z2);
void life_ReadOnPicture(int document, int picture, int x, int y, int width, int height, int sample, int left, int voice);
void life_FireUpDown(int anim, int frame, int hotPoint, int range, int hitBy, int force);
void life_DefSequenceSample(int count, const int* pairs);
void life_WorldObj_AnimOnce(int object, int anim, int next);
void life_WorldObj_AnimAllOnce(int object, int anim, int next);
void life_WorldObj_Body(int object, int body);
void life_WorldObj_AnimRepeat(int object, int anim);
void life_WorldObj_Move(int object, int mode, int track);
void life_WorldObj_LifeMode(int object, int mode);
void life_WorldObj_Life(int object, int life);
void life_WorldObj_Type(int object, int flags);
void life_WorldObj_Stage(int object, int floor, int room, int x, int y, int z);
void life_WorldObj_FoundName(int object, int message);
void life_WorldObj_FoundFlag(int object, int flags);
void life_WorldObj_FoundLife(int object, int life);
void life_WorldObj_TestCol(int object, int on);
void life_WorldObj_FoundBody(int object, int body);
void life_WorldObj_FoundWeight(int object, int weight);
void life_WorldObj_Angle(int object, int alpha, int beta, int gamma);
void life_WorldObj_AnimReset(int object, int anim, int next);
void life_WorldObj_BodyReset(int object, int body, int anim);
int life_GetCOL();
int life_GetHARD_DEC();
int life_GetHARD_COL();
int life_GetHIT();
int life_GetHIT_BY();
int life_GetANIM();
int life_GetEND_ANIM();
int life_GetFRAME();
int life_GetEND_FRAME();
int life_GetBODY();
int life_GetMARK();
int life_GetNUM_TRACK();
int life_GetCHRONO();
int life_GetROOM_CHRONO();
int life_GetCOL_BY();
int life_GetACTION();
int life_GetKEYBOARD();
int life_GetBUTTON();
int life_GetCOL_OR_COL_BY();
int life_GetALPHA();
int life_GetBETA();
int life_GetGAMMA();
int life_GetIN_HAND();
int life_GetHIT_FORCE();
int life_GetCAMERA();
int life_GetFALLING();
int life_GetROOM();
int life_GetLIFE();
int life_GetROOM_Y();
int life_GetCURRENT_MUSIC();
int life_GetSTAGE();
int life_GetDIST(int object);
int life_GetFOUND(int object);
int life_GetPOSREL(int object);
int life_GetRANDOM(int bound);
int life_GetOBJ_FOUND(int object);
int life_GetCVAR(int index);
int life_GetTHROWN(int object);
int life_GetTEST_ZV_END_ANIM(int anim, int dy);
// The game variables and constants, range-checked as the interpreter checks them.
void life_Var(int index, int value);
void life_Inc(int index);
void life_Dec(int index);
void life_Add(int index, int value);
void life_Sub(int index, int value);
void life_CVar(int index, int value);
int life_GetVar(int index);
// Test field + 1 read on a world object, with the test's own operands (a nested expression as its
// value), as the interpreter reads a test with the object prefix.
int life_ObjGetField(int object, int field, int operand = 0, int second = 0);
// Whether the run may go on past a label (its instruction budget is not spent).
bool life_Step();
// 1 when the actor would stand on ground after playing the animation, moved by dy on y.
int testZvEndAnim(const Actor& actor, int anim, int dy);

// While it lives, the actor of a world object is the current actor (when the object has one);
// the current actor is given back on every way out.
struct LifeTargetScope {
    int32_t savedIndex;
    Actor* savedActor;
    int32_t target;
    bool known; // the number names a world object
    bool found; // and that object has an actor
    explicit LifeTargetScope(int32_t object);
    ~LifeTargetScope();
    LifeTargetScope(const LifeTargetScope&) = delete;
    LifeTargetScope& operator=(const LifeTargetScope&) = delete;
};

// The actor form runs when the object has an actor, the world-object form when it has none;
// a number that names no object runs neither, as in the interpreter.
#define LIFE_TARGET_BEGIN(object)                                                                                                \
    {                                                                                                                            \
        LifeTargetScope lifeTarget_(object);                                                                                     \
        if (lifeTarget_.found) {
#define LIFE_TARGET_ELSE                                                                                                         \
    }                                                                                                                            \
    else if (lifeTarget_.known) {
#define LIFE_TARGET_END                                                                                                          \
    }                                                                                                                            \
    }

// At every label: a native loop spends the run's instruction budget as the interpreter's does.
#define LIFE_LOOP_STEP()                                                                                                         \
    if (!life_Step())                                                                                                            \
    return
