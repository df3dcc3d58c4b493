// The run-time of the translated scripts: every statement runs the interpreter's own handler of
// its opcode over its operands laid out as bytecode, and every value is the interpreter's
// evaluation of its test, so a translated script does what the interpreted one does; only the
// decoding of the script is gone.
#include "world/life/nativeLifeRuntime.h"
#include "world/world.h"

#include "world/actor.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodes.h"
#include "world/worldObject.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

// The longest operand list of an opcode, with every expression as a literal (two words).
constexpr size_t kMaxOperandWords = 32;

// Falls back to the format of game 1 when the running game has none for this opcode, so a call
// still gets its operands laid out. An opcode unknown to both gives an empty layout, hence no
// words.
const char* operandLayout(int canonical) {
    if (const char* layout = getLifeOperandFormat(gameId, canonical))
        return layout;
    const char* later = getLifeOperandFormat(1, canonical);
    return later ? later : "";
}

// The reverse of the opcode remapping. In VELD1 raw and canonical numbers are the same up to the
// limit; the later games need a search of the remap table, where the lowest raw number wins if
// several map to the same opcode. The result is -1 when the game has no raw number for it.
int rawOpcodeOf(int canonical) {
    if (gameId == VELD1)
        return canonical < kLifeRawOpcodesFirstGame ? canonical : -1;
    for (int raw = 0; raw < kLifeRawOpcodesLaterGames; ++raw)
        if (lifeOpcodeRemapLaterGames[raw] == canonical)
            return raw;
    return -1;
}

// The operands as the bytecode holds them: a word as itself, an expression as a literal.
size_t layOutOperands(int canonical, std::initializer_list<int> args, int16_t* code) {
    size_t n = 0;
    const int* arg = args.begin();
    // The layout, not the argument list, decides how many operands are written: missing arguments
    // become 0 and surplus ones are dropped. One letter takes at most two words, so testing n + 2
    // before each keeps the writes inside the 32-word buffer.
    for (const char* letter = operandLayout(canonical); *letter && n + 2 <= kMaxOperandWords; ++letter) {
        const int value = arg != args.end() ? *arg++ : 0;
        // The -1 is the head that evalVar takes as "a literal follows". A plain word operand
        // followed by an expression, with arguments 5 and 9, thus becomes the words 5, -1, 9.
        if (*letter == 'E')
            code[n++] = -1;
        code[n++] = int16_t(value);
    }
    return n;
}

// Runs one opcode on the current actor. The operands lie in a local array, so the cursor is
// pointed at them only while this call lasts. The opcode itself is not among the words: it travels
// in the LifeRun, and the handler starts reading at its first operand.
void runNativeOpcode(int canonical, std::initializer_list<int> args) {
    int16_t code[kMaxOperandWords];
    const size_t n = layOutOperands(canonical, args, code);
    LifeCursorScope keep;
    setLifeScript(code, n);
    LifeRun run;
    // The handlers pick their operand format and their branch by the canonical number, so it has
    // to match the one the words were laid out for.
    run.lifeNumber = currentLifeNumber;
    run.raw = rawOpcodeOf(canonical);
    run.canonical = canonical;
    dispatchLifeOpcode(run);
}

// Runs one opcode on a world object that has no actor. The object number is checked first because
// it indexes worldObjects below; a bad one ends the call before any state is touched.
void runNativeOpcodeWithoutActor(int object, int canonical, std::initializer_list<int> args) {
    if (!isLifeObject(object, "target prefix"))
        return;
    int16_t code[kMaxOperandWords];
    const size_t n = layOutOperands(canonical, args, code);
    LifeCursorScope keep;
    setLifeScript(code, n);
    const int32_t keptIndex = currentActorIndex;
    Actor* const keptActor = currentActor;
    // The current actor is cleared for the length of the call, so that code which looks at it
    // cannot change the calling script's actor instead of the object. Both the index and the
    // pointer are put back afterwards, since they must always describe the same actor.
    currentActorIndex = -1;
    currentActor = nullptr;
    runLifeOpcodeWithoutActor(worldObjects[size_t(object)], currentLifeNumber, rawOpcodeOf(canonical), canonical);
    currentActorIndex = keptIndex;
    currentActor = keptActor;
}

// The value of an expression given by its words.
int evaluateWords(const int16_t* code, size_t n) {
    // The script position of the caller is kept because a value may be asked for while other
    // bytecode is being read.
    LifeCursorScope keep;
    setLifeScript(code, n);
    return evalVar();
}

// A test's own operands after its head (and object) word: a word each, or a nested expression as
// a literal.
size_t layOutTestOperands(int type, std::initializer_list<int> args, int16_t* code, size_t n) {
    // The table entry is a word count, except 3, which stands for one nested expression. With
    // arguments 7 and 30, an entry of 2 adds the words 7 and 30, while an entry of 3 adds -1 and
    // 7. A type outside 0 to 63 adds nothing, which also keeps the table index in range.
    const int kind = type >= 0 && type < 64 ? lifeTestOperands[gameId][size_t(type)] : 0;
    const int* arg = args.begin();
    // Arguments that were not given read as 0, so a test which wants more operands than its caller
    // passed still gets complete words.
    const auto next = [&] { return arg != args.end() ? *arg++ : 0; };
    if (kind == 3) {
        code[n++] = -1;
        code[n++] = int16_t(next());
    } else {
        for (int i = 0; i < kind; ++i)
            code[n++] = int16_t(next());
    }
    return n;
}

// The head word is the bare test number, without the 0x8000 bit that would announce an object
// word, so the test's operands start at word 1. Eight words are enough for the head and the
// operands of one test.
int evaluateNativeTest(int type, std::initializer_list<int> args) {
    int16_t code[8] = {int16_t(type)};
    return evaluateWords(code, layOutTestOperands(type, args, code, 1));
}

} // namespace

// Makes the actor of a world object the current one for the life of the scope. Three outcomes are
// possible: an unknown object leaves both flags false, a known object without an actor sets known
// alone, and one with a valid slot sets both and switches the actor. In the first two cases the
// current actor stays as it was, so found has to be looked at before running statements meant for
// the target.
LifeTargetScope::LifeTargetScope(int32_t object)
    : savedIndex(currentActorIndex), savedActor(currentActor), target(object), known(false), found(false) {
    known = isLifeObject(object, "target prefix");
    if (!known)
        return;
    // A slot of -1 is the ordinary mark of an object without an actor and is passed over silently;
    // any other value outside the actor table is logged and handled the same way.
    const int slot = worldObjects[size_t(object)].actorIndex;
    found = slot >= 0 && slot < kActorSlots;
    if (found) {
        currentActorIndex = slot;
        currentActor = &actors[slot];
    } else if (slot != -1) {
        std::printf("[LIFE] World object %d names actor slot %d: taken as without actor\n", object, slot);
    }
}

// Restores in every case, even when nothing was switched, as the saved values are taken before the
// object is checked. Nested scopes therefore unwind correctly in reverse order.
LifeTargetScope::~LifeTargetScope() {
    currentActorIndex = savedIndex;
    currentActor = savedActor;
}

bool life_Step() { return takeLifeInstructionStep(currentLifeNumber); }

// The arguments go in the order in which the handler reads them, here the index as a word and then
// the value as an expression. Swapping them would write to the wrong variable.
void life_Var(int index, int value) { runNativeOpcode(LM_VAR, {index, value}); }
void life_Inc(int index) { runNativeOpcode(LM_INC, {index}); }
void life_Dec(int index) { runNativeOpcode(LM_DEC, {index}); }
void life_Add(int index, int value) { runNativeOpcode(LM_ADD, {index, value}); }
void life_Sub(int index, int value) { runNativeOpcode(LM_SUB, {index, value}); }
// The same statement has two canonical opcodes, one for VELD1 and one for the later games.
void life_CVar(int index, int value) { runNativeOpcode(gameId == VELD1 ? LM_C_VAR : LM_MODIF_C_VAR, {index, value}); }

// Head 0 is the variable reference, followed by the index: life_GetVar(12) evaluates the words 0
// and 12.
int life_GetVar(int index) {
    const int16_t code[2] = {0, int16_t(index)};
    return evaluateWords(code, 2);
}

// Evaluates a test on another object. Bytecode heads are one above the field number, because head
// 0 is taken by variables, and bit 0x8000 says that an object word follows. Field 14 of object 3
// gives head 0x800F, then 3, then the operands from word 2 on. Both operand and second are always
// offered; the table decides how many of them are used.
int life_ObjGetField(int object, int field, int operand, int second) {
    const int type = (field + 1) & 0x7FFF;
    int16_t code[8] = {int16_t(0x8000 | type), int16_t(object)};
    return evaluateWords(code, layOutTestOperands(type, {operand, second}, code, 2));
}

// The length depends on count, so the words are built in a vector instead of the fixed buffer: 16
// pairs already need 33 words. A count of 2 gives five words, the count and then two pairs, each a
// frame followed by a sample. The pairs array must hold 2 * count numbers.
void life_DefSequenceSample(int count, const int* pairs) {
    std::vector<int16_t> code{int16_t(count)};
    for (int i = 0; i < 2 * count; ++i)
        code.push_back(int16_t(pairs[i]));
    // Declared after the vector, so the scope ends before the words it had the cursor on are
    // freed.
    LifeCursorScope keep;
    setLifeScript(code.data(), code.size());
    LifeRun run;
    run.lifeNumber = currentLifeNumber;
    run.raw = rawOpcodeOf(LM_DEF_SEQUENCE_SAMPLE);
    run.canonical = LM_DEF_SEQUENCE_SAMPLE;
    dispatchLifeOpcode(run);
}

// Here lifeActor, not currentActor, is swapped, so that the test looks at the given actor while
// the script keeps its own. The cast is needed only because lifeActor is not a pointer to const.
int testZvEndAnim(const Actor& actor, int anim, int dy) {
    Actor* const kept = lifeActor;
    lifeActor = const_cast<Actor*>(&actor);
    const int value = evaluateNativeTest(EV_TEST_ZV_END_ANIM, {anim, dy});
    lifeActor = kept;
    return value;
}

// The numbers passed from here on are canonical opcodes, the same in all games; rawOpcodeOf finds
// the game's own number. Each argument list must follow the operand order of its opcode, as
// nothing checks it.
void life_DoMove() { runNativeOpcode(0, {}); }
void life_AnimOnce(int anim, int next) { runNativeOpcode(1, {anim, next}); }
void life_AnimAllOnce(int anim, int next) { runNativeOpcode(2, {anim, next}); }
void life_Body(int body) { runNativeOpcode(3, {body}); }
void life_AnimRepeat(int anim) { runNativeOpcode(13, {anim}); }
void life_AnimMove(int stand, int walk, int run, int stop, int walkBackward, int turnRight, int turnLeft) {
    runNativeOpcode(14, {stand, walk, run, stop, walkBackward, turnRight, turnLeft});
}
void life_Move(int mode, int track) { runNativeOpcode(15, {mode, track}); }
void life_Hit(int anim, int frame, int type, int range, int hitBy, int force) {
    runNativeOpcode(16, {anim, frame, type, range, hitBy, force});
}
void life_Message(int message) { runNativeOpcode(17, {message}); }
void life_MessageValue(int message, int value) { runNativeOpcode(18, {message, value}); }
void life_LifeMode(int mode) { runNativeOpcode(24, {mode}); }
void life_Camera() { runNativeOpcode(27, {}); }
void life_StartChrono() { runNativeOpcode(28, {}); }
void life_Found(int object) { runNativeOpcode(30, {object}); }
void life_SetLife(int life) { runNativeOpcode(31, {life}); }
void life_Delete(int object) { runNativeOpcode(32, {object}); }
void life_Take(int object) { runNativeOpcode(33, {object}); }
void life_InHand(int object) { runNativeOpcode(34, {object}); }
void life_Read(int document, int picture, int voice) { runNativeOpcode(35, {document, picture, voice}); }
void life_AnimSample(int sample, int anim, int frame) { runNativeOpcode(36, {sample, anim, frame}); }
void life_Special(int type) { runNativeOpcode(37, {type}); }
void life_DoRealZv() { runNativeOpcode(38, {}); }
void life_Sample(int sample) { runNativeOpcode(39, {sample}); }
void life_Type(int flags) { runNativeOpcode(40, {flags}); }
void life_GameOver() { runNativeOpcode(41, {}); }
void life_ManualRot() { runNativeOpcode(42, {}); }
void life_RndFreq(int frequency) { runNativeOpcode(43, {frequency}); }
void life_Music(int music) { runNativeOpcode(44, {music}); }
void life_SetBeta(int beta, int speed) { runNativeOpcode(45, {beta, speed}); }
void life_DoRotZv() { runNativeOpcode(46, {}); }
// The order is the one lifeStage reads: floor, room, then x, y and z.
void life_Stage(int floor, int room, int x, int y, int z) { runNativeOpcode(47, {floor, room, x, y, z}); }
void life_FoundName(int message) { runNativeOpcode(48, {message}); }
void life_FoundFlag(int flags) { runNativeOpcode(49, {flags}); }
void life_FoundLife(int life) { runNativeOpcode(50, {life}); }
void life_CameraTarget(int object) { runNativeOpcode(51, {object}); }
void life_Drop(int object, int reference) { runNativeOpcode(52, {object, reference}); }
void life_Fire(int anim, int frame, int hotPoint, int range, int hitBy, int force) {
    runNativeOpcode(53, {anim, frame, hotPoint, range, hitBy, force});
}
void life_TestCol(int on) { runNativeOpcode(54, {on}); }
void life_FoundBody(int body) { runNativeOpcode(55, {body}); }
void life_SetAlpha(int alpha, int speed) { runNativeOpcode(56, {alpha, speed}); }
void life_StopBeta() { runNativeOpcode(57, {}); }
void life_DoMaxZv() { runNativeOpcode(58, {}); }
// Nine operands are at most 18 words even if all were expressions, well within the buffer. The
// object comes last here, not first.
void life_Put(int x, int y, int z, int room, int floor, int alpha, int beta, int gamma, int object) {
    runNativeOpcode(59, {x, y, z, room, floor, alpha, beta, gamma, object});
}
void life_DoNormalZv() { runNativeOpcode(61, {}); }
void life_DoCarreZv() { runNativeOpcode(62, {}); }
void life_SampleThen(int sample, int next) { runNativeOpcode(63, {sample, next}); }
void life_Light(int dark) { runNativeOpcode(64, {dark}); }
void life_Shaking(int amplitude) { runNativeOpcode(65, {amplitude}); }
void life_Inventory(int on) { runNativeOpcode(66, {on}); }
void life_FoundWeight(int weight) { runNativeOpcode(67, {weight}); }
void life_UpCoorY() { runNativeOpcode(68, {}); }
void life_Speed(int speed) { runNativeOpcode(69, {speed}); }
void life_PutAt(int object, int reference) { runNativeOpcode(70, {object, reference}); }
// Bounds go in pairs per axis, not corner by corner, to match readZvWords. They are relative to
// the actor, whose position lifeDefZv adds.
void life_DefZv(int x1, int x2, int y1, int y2, int z1, int z2) { runNativeOpcode(71, {x1, x2, y1, y2, z1, z2}); }
void life_HitObject(int flags, int force) { runNativeOpcode(72, {flags, force}); }
void life_GetHardClip() { runNativeOpcode(73, {}); }
void life_Angle(int alpha, int beta, int gamma) { runNativeOpcode(74, {alpha, beta, gamma}); }
// lifeRepeatSample reads the second word in every game, but uses it only in ORVANE, as the
// channel.
void life_RepSample(int sample, int frequency) { runNativeOpcode(75, {sample, frequency}); }
void life_Throw(int anim, int frame, int hotPoint, int object, int angle, int speed, int rotation) {
    runNativeOpcode(76, {anim, frame, hotPoint, object, angle, speed, rotation});
}
void life_Water(int on) { runNativeOpcode(77, {on}); }
void life_Picture(int picture, int delay, int sample) { runNativeOpcode(78, {picture, delay, sample}); }
void life_StopSample() { runNativeOpcode(79, {}); }
void life_NextMusic(int music) { runNativeOpcode(80, {music}); }
void life_FadeMusic(int music) { runNativeOpcode(81, {music}); }
void life_StopHitObject() { runNativeOpcode(82, {}); }
void life_CopyAngle(int object) { runNativeOpcode(83, {object}); }
void life_EndSequence() { runNativeOpcode(84, {}); }
void life_SampleThenRepeat(int sample, int next) { runNativeOpcode(85, {sample, next}); }
void life_WaitGameOver() { runNativeOpcode(86, {}); }
void life_GetMatrice(int matrix) { runNativeOpcode(87, {matrix}); }
void life_StageLife(int life) { runNativeOpcode(88, {life}); }
void life_ContinueTrack() { runNativeOpcode(89, {}); }
void life_AnimReset(int anim, int next) { runNativeOpcode(90, {anim, next}); }
void life_ResetMoveManual() { runNativeOpcode(91, {}); }
void life_Pluie(int on) { runNativeOpcode(92, {on}); }
void life_AnimHybrideOnce(int anim, int body) { runNativeOpcode(93, {anim, body}); }
void life_AnimHybrideRepeat(int anim, int body) { runNativeOpcode(94, {anim, body}); }
void life_CallInventory() { runNativeOpcode(96, {}); }
void life_BodyReset(int body, int anim) { runNativeOpcode(97, {body, anim}); }
void life_DelInventory(int object) { runNativeOpcode(98, {object}); }
void life_SetInventory(int inventory) { runNativeOpcode(99, {inventory}); }
// lifePlaySequence takes the second number as its fade flags and the third as the number of times
// to play. For PIMB it reads the sequence alone and plays it once.
void life_PlaySequence(int sequence, int fadeIn, int fadeOut) { runNativeOpcode(100, {sequence, fadeIn, fadeOut}); }
void life_2dAnimSample(int sample, int anim, int frame) { runNativeOpcode(101, {sample, anim, frame}); }
void life_SetGround(int ground) { runNativeOpcode(102, {ground}); }
// Has no effect to carry out, so nothing is laid out or dispatched.
void life_Nop() {}
// Same bounds order as life_DefZv, but the box is stored as given, without adding the actor's
// position.
void life_DefAbsZv(int x1, int x2, int y1, int y2, int z1, int z2) { runNativeOpcode(104, {x1, x2, y1, y2, z1, z2}); }
void life_ReadOnPicture(int document, int picture, int x, int y, int width, int height, int sample, int left, int voice) {
    runNativeOpcode(106, {document, picture, x, y, width, height, sample, left, voice});
}
void life_FireUpDown(int anim, int frame, int hotPoint, int range, int hitBy, int force) {
    runNativeOpcode(107, {anim, frame, hotPoint, range, hitBy, force});
}
// In this group the object selects the target and is not an operand: only the arguments in braces
// reach the layout, exactly as in the versions that act on the current actor.
void life_WorldObj_AnimOnce(int object, int anim, int next) { runNativeOpcodeWithoutActor(object, 1, {anim, next}); }
void life_WorldObj_AnimAllOnce(int object, int anim, int next) { runNativeOpcodeWithoutActor(object, 2, {anim, next}); }
void life_WorldObj_Body(int object, int body) { runNativeOpcodeWithoutActor(object, 3, {body}); }
void life_WorldObj_AnimRepeat(int object, int anim) { runNativeOpcodeWithoutActor(object, 13, {anim}); }
void life_WorldObj_Move(int object, int mode, int track) { runNativeOpcodeWithoutActor(object, 15, {mode, track}); }
void life_WorldObj_LifeMode(int object, int mode) { runNativeOpcodeWithoutActor(object, 24, {mode}); }
void life_WorldObj_Life(int object, int life) { runNativeOpcodeWithoutActor(object, 31, {life}); }
void life_WorldObj_Type(int object, int flags) { runNativeOpcodeWithoutActor(object, 40, {flags}); }
void life_WorldObj_Stage(int object, int floor, int room, int x, int y, int z) {
    runNativeOpcodeWithoutActor(object, 47, {floor, room, x, y, z});
}
void life_WorldObj_FoundName(int object, int message) { runNativeOpcodeWithoutActor(object, 48, {message}); }
void life_WorldObj_FoundFlag(int object, int flags) { runNativeOpcodeWithoutActor(object, 49, {flags}); }
void life_WorldObj_FoundLife(int object, int life) { runNativeOpcodeWithoutActor(object, 50, {life}); }
void life_WorldObj_TestCol(int object, int on) { runNativeOpcodeWithoutActor(object, 54, {on}); }
void life_WorldObj_FoundBody(int object, int body) { runNativeOpcodeWithoutActor(object, 55, {body}); }
void life_WorldObj_FoundWeight(int object, int weight) { runNativeOpcodeWithoutActor(object, 67, {weight}); }
void life_WorldObj_Angle(int object, int alpha, int beta, int gamma) {
    runNativeOpcodeWithoutActor(object, 74, {alpha, beta, gamma});
}
void life_WorldObj_AnimReset(int object, int anim, int next) { runNativeOpcodeWithoutActor(object, 90, {anim, next}); }
void life_WorldObj_BodyReset(int object, int body, int anim) { runNativeOpcodeWithoutActor(object, 97, {body, anim}); }
// The numbers are test heads, one above the field numbers that life_ObjGetField takes: head 1 here
// is field 0 there.
int life_GetCOL() { return evaluateNativeTest(1, {}); }
int life_GetHARD_DEC() { return evaluateNativeTest(2, {}); }
int life_GetHARD_COL() { return evaluateNativeTest(3, {}); }
int life_GetHIT() { return evaluateNativeTest(4, {}); }
int life_GetHIT_BY() { return evaluateNativeTest(5, {}); }
int life_GetANIM() { return evaluateNativeTest(6, {}); }
int life_GetEND_ANIM() { return evaluateNativeTest(7, {}); }
int life_GetFRAME() { return evaluateNativeTest(8, {}); }
int life_GetEND_FRAME() { return evaluateNativeTest(9, {}); }
int life_GetBODY() { return evaluateNativeTest(10, {}); }
int life_GetMARK() { return evaluateNativeTest(11, {}); }
int life_GetNUM_TRACK() { return evaluateNativeTest(12, {}); }
int life_GetCHRONO() { return evaluateNativeTest(13, {}); }
int life_GetROOM_CHRONO() { return evaluateNativeTest(14, {}); }
int life_GetCOL_BY() { return evaluateNativeTest(16, {}); }
int life_GetACTION() { return evaluateNativeTest(18, {}); }
int life_GetKEYBOARD() { return evaluateNativeTest(20, {}); }
int life_GetBUTTON() { return evaluateNativeTest(21, {}); }
int life_GetCOL_OR_COL_BY() { return evaluateNativeTest(22, {}); }
int life_GetALPHA() { return evaluateNativeTest(23, {}); }
int life_GetBETA() { return evaluateNativeTest(24, {}); }
int life_GetGAMMA() { return evaluateNativeTest(25, {}); }
int life_GetIN_HAND() { return evaluateNativeTest(26, {}); }
int life_GetHIT_FORCE() { return evaluateNativeTest(27, {}); }
int life_GetCAMERA() { return evaluateNativeTest(28, {}); }
int life_GetFALLING() { return evaluateNativeTest(30, {}); }
int life_GetROOM() { return evaluateNativeTest(31, {}); }
int life_GetLIFE() { return evaluateNativeTest(32, {}); }
int life_GetROOM_Y() { return evaluateNativeTest(34, {}); }
int life_GetCURRENT_MUSIC() { return evaluateNativeTest(36, {}); }
int life_GetSTAGE() { return evaluateNativeTest(38, {}); }
// Whether the argument goes in as a plain word or as a nested literal depends on the game's test
// table, so the caller passes the bare number either way.
int life_GetDIST(int object) { return evaluateNativeTest(15, {object}); }
int life_GetFOUND(int object) { return evaluateNativeTest(17, {object}); }
int life_GetPOSREL(int object) { return evaluateNativeTest(19, {object}); }
int life_GetRANDOM(int bound) { return evaluateNativeTest(29, {bound}); }
int life_GetOBJ_FOUND(int object) { return evaluateNativeTest(33, {object}); }
int life_GetCVAR(int index) { return evaluateNativeTest(37, {index}); }
int life_GetTHROWN(int object) { return evaluateNativeTest(39, {object}); }
// The operands keep the order anim, dy, as in testZvEndAnim, but the actor is the one already set
// in place of a given one.
int life_GetTEST_ZV_END_ANIM(int anim, int dy) { return evaluateNativeTest(35, {anim, dy}); }
