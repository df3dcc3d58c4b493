// LIFE bytecode: the canonical opcode numbers, the two raw-opcode remaps, the opcode names and the
// operand layout of every opcode in every game.
#pragma once
#include <array>
#include <cstdint>

constexpr int kLifeCanonicalOpcodes = 126;
constexpr int kLifeRawOpcodesFirstGame = 87;
constexpr int kLifeRawOpcodesLaterGames = 123;
constexpr int kLifeGames = 5;

// Canonical opcodes the interpreter treats itself (the others have handlers of their own).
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
    LM_LIFE = 31,
    LM_TYPE = 40,
    LM_GAME_OVER = 41,
    LM_STAGE = 47,
    LM_FOUND_NAME = 48,
    LM_FOUND_FLAG = 49,
    LM_FOUND_LIFE = 50,
    LM_TEST_COL = 54,
    LM_FOUND_BODY = 55,
    LM_STOP_BETA = 57,
    LM_DO_NORMAL_ZV = 61,
    LM_FOUND_WEIGHT = 67,
    LM_SPEED = 69,
    LM_ANGLE = 74,
    LM_WAIT_GAME_OVER = 86,
    LM_ANIM_RESET = 90,
    LM_BODY_RESET = 97,
    LM_NOP_103 = 103,
    LM_IF_IN = 110,
    LM_IF_OUT = 111,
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
