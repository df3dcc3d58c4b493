// LIFE bytecode: the canonical opcode numbers, the two raw-opcode remaps, the opcode names and the
// operand layout of every opcode in every game.
#pragma once
#include <array>
#include <cstdint>

constexpr int kLifeCanonicalOpcodes = 126;
constexpr int kLifeRawOpcodesFirstGame = 87;
constexpr int kLifeRawOpcodesLaterGames = 123;
constexpr int kLifeGames = 5;

// Canonical opcodes named by the interpreter and the handler table.
enum LifeOpcode : int {
    LM_DO_MOVE = 0,
    LM_ANIM_ONCE = 1,
    LM_ANIM_ALL_ONCE = 2,
    LM_BODY = 3,
    LM_IF_EGAL = 4,
    LM_IF_DIFFERENT = 5,
    LM_IF_SUP_EGAL = 6,
    LM_IF_SUP = 7,
    LM_IF_INF_EGAL = 8,
    LM_IF_INF = 9,
    LM_GOTO = 10,
    LM_RETURN = 11,
    LM_END = 12,
    LM_ANIM_REPEAT = 13,
    LM_MOVE = 15,
    LM_VAR = 19,
    LM_INC = 20,
    LM_DEC = 21,
    LM_ADD = 22,
    LM_SUB = 23,
    LM_LIFE_MODE = 24,
    LM_SWITCH = 25,
    LM_CASE = 26,
    LM_CAMERA = 27,
    LM_START_CHRONO = 28,
    LM_MULTI_CASE = 29,
    LM_FOUND = 30,
    LM_LIFE = 31,
    LM_DELETE = 32,
    LM_TAKE = 33,
    LM_IN_HAND = 34,
    LM_TYPE = 40,
    LM_GAME_OVER = 41,
    LM_RND_FREQ = 43,
    LM_STAGE = 47,
    LM_FOUND_NAME = 48,
    LM_FOUND_FLAG = 49,
    LM_FOUND_LIFE = 50,
    LM_CAMERA_TARGET = 51,
    LM_DROP = 52,
    LM_TEST_COL = 54,
    LM_FOUND_BODY = 55,
    LM_STOP_BETA = 57,
    LM_PUT = 59,
    LM_C_VAR = 60,
    LM_DO_NORMAL_ZV = 61,
    LM_INVENTORY = 66,
    LM_FOUND_WEIGHT = 67,
    LM_SPEED = 69,
    LM_PUT_AT = 70,
    LM_ANGLE = 74,
    LM_WAIT_GAME_OVER = 86,
    LM_GET_MATRICE = 87,
    LM_STAGE_LIFE = 88,
    LM_ANIM_RESET = 90,
    LM_MODIF_C_VAR = 95,
    LM_CALL_INVENTORY = 96,
    LM_BODY_RESET = 97,
    LM_DEL_INVENTORY = 98,
    LM_SET_INVENTORY = 99,
    LM_NOP_103 = 103,
    LM_IF_IN = 110,
    LM_IF_OUT = 111,
    // The end of the game, animations, movement, collision boxes and actions.
    LM_ANIM_MOVE = 14,
    LM_HIT = 16,
    LM_SPECIAL = 37,
    LM_DO_REAL_ZV = 38,
    LM_MANUAL_ROT = 42,
    LM_SET_BETA = 45,
    LM_DO_ROT_ZV = 46,
    LM_FIRE = 53,
    LM_SET_ALPHA = 56,
    LM_DO_MAX_ZV = 58,
    LM_DO_CARRE_ZV = 62,
    LM_UP_COOR_Y = 68,
    LM_DEF_ZV = 71,
    LM_HIT_OBJECT = 72,
    LM_GET_HARD_CLIP = 73,
    LM_THROW = 76,
    LM_STOP_HIT_OBJECT = 82,
    LM_COPY_ANGLE = 83,
    LM_CONTINUE_TRACK = 89,
    LM_RESET_MOVE_MANUAL = 91,
    LM_ANIM_HYBRIDE_ONCE = 93,
    LM_ANIM_HYBRIDE_REPEAT = 94,
    LM_DEF_ABS_ZV = 104,
    LM_FIRE_UP_DOWN = 107,
};

// Expression test types of the first game (evalVar). The later games (evalVar2) share 1 to 33
// and number the rest their own way (LifeTestLater).
enum LifeTest : int {
    EV_COL = 1,
    EV_HARD_DEC = 2,
    EV_HARD_COL = 3,
    EV_HIT = 4,
    EV_HIT_BY = 5,
    EV_ANIM = 6,
    EV_END_ANIM = 7,
    EV_FRAME = 8,
    EV_END_FRAME = 9,
    EV_BODY = 10,
    EV_MARK = 11,
    EV_NUM_TRACK = 12,
    EV_CHRONO = 13,
    EV_ROOM_CHRONO = 14,
    EV_DIST = 15,
    EV_COL_BY = 16,
    EV_FOUND = 17,
    EV_ACTION = 18,
    EV_POSREL = 19,
    EV_KEYBOARD = 20,
    EV_BUTTON = 21,
    EV_COL_OR_COL_BY = 22,
    EV_ALPHA = 23,
    EV_BETA = 24,
    EV_GAMMA = 25,
    EV_IN_HAND = 26,
    EV_HIT_FORCE = 27,
    EV_CAMERA = 28,
    EV_RANDOM = 29,
    EV_FALLING = 30,
    EV_ROOM = 31,
    EV_LIFE = 32,
    EV_OBJ_FOUND = 33,
    EV_ROOM_Y = 34,
    EV_TEST_ZV_END_ANIM = 35,
    EV_CURRENT_MUSIC = 36,
    EV_CVARS = 37,
    EV_STAGE = 38,
    EV_THROWN = 39,
};

// Expression test types 34 and up of the later games (evalVar2); 39 to 43 have no names of
// their own, so these say what they read.
enum LifeTestLater : int {
    EV2_CURRENT_MUSIC = 34,
    EV2_CVARS = 35,
    EV2_STAGE = 36,
    EV2_THROWN = 37,
    EV2_MATRIX = 38,
    EV2_HARD_MAT = 39,
    EV2_ALWAYS_ONE = 40,
    EV2_WAY_LEG_COUNT = 41,
    EV2_HALF = 42,
    EV2_SEQUENCE_SAMPLES_DONE = 43,
};

// Raw opcode to canonical, -1 where a raw number has no opcode.
extern const int32_t lifeOpcodeRemapFirstGame[kLifeRawOpcodesFirstGame];
extern const int32_t lifeOpcodeRemapLaterGames[kLifeRawOpcodesLaterGames];
// Operands of each raw opcode of the later games' numbering, as the fifth game reads them. One
// letter per item: W word, J jump offset, E expression, C the multi-case list (count, values,
// offset), L a count followed by that many expressions, P an unsigned count followed by that many
// word pairs. Raw numbers without an opcode have "".
extern const char* const lifeOperandFormats[kLifeRawOpcodesLaterGames];
// Operands of each canonical opcode per game id, in the letters above; null where a game lacks it.
extern const char* const lifeOperandFormatsByGame[kLifeCanonicalOpcodes][kLifeGames];
// Operands of each expression test type (0..63) per game id: 0 none, 1 one word, 2 two words,
// 3 one nested expression.
extern const std::array<uint8_t, 64> lifeTestOperands[kLifeGames];
extern const char* const lifeOpcodeNames[kLifeCanonicalOpcodes];

// The canonical opcode of a raw opcode (low 15 bits of the opcode word) in a game; -1 unknown.
int remapLifeOpcode(int game, int raw);
// The name of a canonical opcode, "UNKNOWN" outside 0..125.
const char* getLifeOpcodeName(int canonical);
// The operand letters of a canonical opcode in a game; null when that game lacks the opcode.
const char* getLifeOperandFormat(int game, int canonical);
