// The LIFE opcode tables: remaps of both raw numberings, names, operand layouts per game.
#include "world/life/lifeOpcodes.h"
#include "world/world.h"

#include <array>
#include <cstddef>

// The first game's raw numbers are already the canonical ones, so entry n is n for 0 to 86.
// Canonical numbers from 87 up belong to the later games alone. Keeping an identity table lets
// remapLifeOpcode treat both numberings in the same way.
const int32_t lifeOpcodeRemapFirstGame[kLifeRawOpcodesFirstGame] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
    29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
    58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86,
};

// The later games closed the gaps left by eight opcodes found only in the first game: canonical
// 18, 27, 57, 60, 68, 69, 73 and 84 never appear here. Each gap widens the shift, so raw 18 is 19
// (VAR), raw 26 is 28 (START_CHRONO) and raw 77 is 85 (SAMPLE_THEN_REPEAT). The -1 entries must be
// written out, since zero is a real opcode, DO_MOVE, and a missing trailing entry would become
// zero. Canonical 112 sits alone at raw 105, between unused numbers.
const int32_t lifeOpcodeRemapLaterGames[kLifeRawOpcodesLaterGames] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11, 12, 13, 14, 15,  16,  17,  // raw 0-17
    19,  20,  21,  22,  23,  24,  25,  26,                                                // raw 18-25
    28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39, 40, 41, 42, 43,  44,  45,  // raw 26-43
    46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,                                 // raw 44-54
    58,  59,                                                                              // raw 55-56
    61,  62,  63,  64,  65,  66,  67,                                                     // raw 57-63
    70,  71,  72,                                                                         // raw 64-66
    74,  75,  76,  77,  78,  79,  80,  81,  82,  83,                                      // raw 67-76
    85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96, 97, 98, 99, 100, 101, 102, // raw 77-94
    103, 104, 105, 106, 107, 108, 109, 110, 111,                                          // raw 95-103
    -1,  112, -1,  -1,                                                                    // raw 104-107
    113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,                                // raw 108-118
    -1,  -1,  124, 125,                                                                   // raw 119-122
};

// Indexed by raw number, not canonical. Each used entry equals the last column of
// lifeOperandFormatsByGame at the remapped number: raw 30 remaps to 32, DELETE, and both say "E".
// A layout change for the fifth game therefore belongs in both tables. An empty string is
// ambiguous here: raw 36 is DO_REAL_ZV, which takes no operands, while raw 104 has no opcode at
// all. Only the -1 in lifeOpcodeRemapLaterGames tells them apart.
const char* const lifeOperandFormats[kLifeRawOpcodesLaterGames] = {
    "",          "WW",     "WW",       "E",          "EEJ", "EEJ",     "EEJ",     "EEJ",  // 0-7
    "EEJ",       "EEJ",    "J",        "",           "",    "W",       "WWWWWWW", "WW",   // 8-15
    "WWWWEW",    "W",      "WE",       "W",          "W",   "WE",      "WE",      "W",    // 16-23
    "E",         "WJ",     "",         "C",          "W",   "W",       "E",       "W",    // 24-31
    "E",         "WW",     "EWWW",     "W",          "",    "EW",      "W",       "",     // 32-39
    "",          "W",      "WW",       "WW",         "",    "WWWWW",   "W",       "W",    // 40-47
    "W",         "W",      "EW",       "EWWWWWE",    "W",   "W",       "WW",      "",     // 48-55
    "WWWWWWWWW", "",       "",         "EWEW",       "W",   "W",       "W",       "W",    // 56-63
    "WE",        "WWWWWW", "WW",       "WWW",        "EW",  "WWWWWWW", "",        "WWEW", // 64-71
    "W",         "WWW",    "WWW",      "",           "W",   "EWEW",    "",        "",     // 72-79
    "W",         "",       "WW",       "",           "",    "WW",      "WW",      "WE",   // 80-87
    "",          "EE",     "",         "W",          "WWW", "EWW",     "W",       "",     // 88-95
    "WWWWWW",    "L",      "WWWWWWWW", "EWWWWWWEWW", "WWW", "",        "EEEJ",    "EEEJ", // 96-103
    "",          "WW",     "",         "",           "WWW", "WW",      "WW",      "WWW",  // 104-111
    "WWW",       "WWWWW",  "WWWWWW",   "WWWWW",      "WW",  "WW",      "",        "",     // 112-119
    "",          "L",      "",                                                            // 120-122
};

// Rows: game ids 0, 1, 2, 3, 4.
#define ALL(f)                                                                                                                   \
    { f, f, f, f, f }
// Null in the other four columns says the opcode does not exist there, which differs from an empty
// string, an opcode without operands.
#define FIRST(f)                                                                                                                 \
    { f, nullptr, nullptr, nullptr, nullptr }
// The mirror case: the opcode is absent from game id 0 and has one layout in the other four.
#define LATER(f)                                                                                                                 \
    { nullptr, f, f, f, f }

// The row is the canonical number and the column the game id. Handlers must consume exactly what a
// row describes, or the next opcode is read from the middle of the operands. MUSIC is "WW" in the
// last column, which is why lifeMusic reads a second word for ORVANE, and "WWW" for NEXT_MUSIC
// matches the three reads of readQueuedMusicWord. DELETE turns from a word into an expression at
// game id 2, so lifeDelete uses readLifeOperand, while TAKE is a word everywhere and lifeTake
// calls readLifeWord. Some lengths depend on the data: a "P" with count 3 spans seven words.
const char* const lifeOperandFormatsByGame[kLifeCanonicalOpcodes][kLifeGames] = {
    ALL(""),   // 0 DO_MOVE
    ALL("WW"), // 1 ANIM_ONCE
    ALL("WW"), // 2 ANIM_ALL_ONCE
    ALL("E"),  // 3 BODY
    ALL("EEJ"),
    ALL("EEJ"),
    ALL("EEJ"), // 4-6 IF_EGAL, IF_DIFFERENT, IF_SUP_EGAL
    ALL("EEJ"),
    ALL("EEJ"),
    ALL("EEJ"), // 7-9 IF_SUP, IF_INF_EGAL, IF_INF
    ALL("J"),   // 10 GOTO
    ALL(""),
    ALL(""),        // 11 RETURN, 12 END
    ALL("W"),       // 13 ANIM_REPEAT
    ALL("WWWWWWW"), // 14 ANIM_MOVE
    ALL("WW"),      // 15 MOVE
    ALL("WWWWEW"),  // 16 HIT
    ALL("W"),       // 17 MESSAGE
    FIRST("WW"),    // 18 MESSAGE_VALUE
    ALL("WE"),      // 19 VAR
    ALL("W"),
    ALL("W"), // 20 INC, 21 DEC
    ALL("WE"),
    ALL("WE"),                            // 22 ADD, 23 SUB
    ALL("W"),                             // 24 LIFE_MODE
    ALL("E"),                             // 25 SWITCH
    ALL("WJ"),                            // 26 CASE
    FIRST(""),                            // 27 CAMERA
    ALL(""),                              // 28 START_CHRONO
    ALL("C"),                             // 29 MULTI_CASE
    ALL("W"),                             // 30 FOUND
    ALL("W"),                             // 31 LIFE
    {"W", "W", "E", "E", "E"},            // 32 DELETE
    ALL("W"),                             // 33 TAKE
    {"W", "W", "E", "E", "E"},            // 34 IN_HAND
    {"WWW", "WW", "WW", "WW", "WW"},      // 35 READ
    {"EWW", "EWW", "EWW", "EWW", "EWWW"}, // 36 ANIM_SAMPLE
    ALL("W"),                             // 37 SPECIAL
    ALL(""),                              // 38 DO_REAL_ZV
    {"E", "E", "W", "W", "EW"},           // 39 SAMPLE
    ALL("W"),                             // 40 TYPE
    ALL(""),                              // 41 GAME_OVER
    ALL(""),                              // 42 MANUAL_ROT
    ALL("W"),                             // 43 RND_FREQ
    {"W", "W", "W", "W", "WW"},           // 44 MUSIC
    ALL("WW"),                            // 45 SET_BETA
    ALL(""),                              // 46 DO_ROT_ZV
    ALL("WWWWW"),                         // 47 STAGE
    ALL("W"),
    ALL("W"),
    ALL("W"),                                               // 48 FOUND_NAME, 49 FOUND_FLAG, 50 FOUND_LIFE
    ALL("W"),                                               // 51 CAMERA_TARGET
    ALL("EW"),                                              // 52 DROP
    {"WWWWWW", "EWWWWWE", "EWWWWWE", "EWWWWWE", "EWWWWWE"}, // 53 FIRE
    ALL("W"),                                               // 54 TEST_COL
    ALL("W"),                                               // 55 FOUND_BODY
    ALL("WW"),                                              // 56 SET_ALPHA
    FIRST(""),                                              // 57 STOP_BETA
    ALL(""),                                                // 58 DO_MAX_ZV
    ALL("WWWWWWWWW"),                                       // 59 PUT
    FIRST("WE"),                                            // 60 C_VAR
    ALL(""),                                                // 61 DO_NORMAL_ZV
    ALL(""),                                                // 62 DO_CARRE_ZV
    {"EE", "EE", "WW", "WW", "EWEW"},                       // 63 SAMPLE_THEN
    ALL("W"),                                               // 64 LIGHT
    ALL("W"),                                               // 65 SHAKING
    ALL("W"),                                               // 66 INVENTORY
    ALL("W"),                                               // 67 FOUND_WEIGHT
    FIRST(""),                                              // 68 UP_COOR_Y
    FIRST("E"),                                             // 69 SPEED
    {"WW", "WW", "WW", "WW", "WE"},                         // 70 PUT_AT
    ALL("WWWWWW"),                                          // 71 DEF_ZV
    ALL("WW"),                                              // 72 HIT_OBJECT
    FIRST(""),                                              // 73 GET_HARD_CLIP
    ALL("WWW"),                                             // 74 ANGLE
    {"EW", "WW", "WW", "WW", "EW"},                         // 75 REP_SAMPLE
    ALL("WWWWWWW"),                                         // 76 THROW
    {"W", "W", "W", "W", ""},                               // 77 WATER
    {"WWW", "WWW", "WWW", "WWW", "WWEW"},                   // 78 PICTURE
    {"", "", "", "", "W"},                                  // 79 STOP_SAMPLE
    {"W", "W", "W", "W", "WWW"},                            // 80 NEXT_MUSIC
    {"W", "W", "W", "W", "WWW"},                            // 81 FADE_MUSIC
    ALL(""),                                                // 82 STOP_HIT_OBJECT
    ALL("W"),                                               // 83 COPY_ANGLE
    FIRST(""),                                              // 84 END_SEQUENCE
    {"EE", "EE", "EE", "EE", "EWEW"},                       // 85 SAMPLE_THEN_REPEAT
    ALL(""),                                                // 86 WAIT_GAME_OVER
    LATER(""),                                              // 87 GET_MATRICE
    LATER("W"),                                             // 88 STAGE_LIFE
    LATER(""),                                              // 89 CONTINUE_TRACK
    LATER("WW"),                                            // 90 ANIM_RESET
    LATER(""),                                              // 91 RESET_MOVE_MANUAL
    {nullptr, "W", "W", "W", ""},                           // 92 PLUIE
    LATER("WW"),
    LATER("WW"),                                                 // 93 ANIM_HYBRIDE_ONCE, 94 ANIM_HYBRIDE_REPEAT
    LATER("WE"),                                                 // 95 MODIF_C_VAR
    LATER(""),                                                   // 96 CALL_INVENTORY
    LATER("EE"),                                                 // 97 BODY_RESET
    LATER(""),                                                   // 98 DEL_INVENTORY
    LATER("W"),                                                  // 99 SET_INVENTORY
    {nullptr, "W", "WWW", "WWW", "WWW"},                         // 100 PLAY_SEQUENCE
    LATER("EWW"),                                                // 101 2D_ANIM_SAMPLE
    LATER("W"),                                                  // 102 SET_GROUND
    LATER(""),                                                   // 103 (no operation)
    LATER("WWWWWW"),                                             // 104 DEF_ABS_ZV
    {nullptr, "P", "P", "P", "L"},                               // 105 DEF_SEQUENCE_SAMPLE
    LATER("WWWWWWWW"),                                           // 106 READ_ON_PICTURE
    {nullptr, "EWWWWWWE", "EWWWWWWE", "EWWWWWWE", "EWWWWWWEWW"}, // 107 FIRE_UP_DOWN
    LATER("WWW"),                                                // 108 DO_ROT_CLUT
    LATER(""),                                                   // 109 STOP_CLUT
    LATER("EEEJ"),
    LATER("EEEJ"), // 110 IF_IN, 111 IF_OUT
    LATER("WW"),   // 112 SET_VOLUME_SAMPLE
    LATER("WWW"),  // 113 FADE_IN_MUSIC
    LATER("WW"),   // 114 SET_MUSIC_VOLUME
    LATER("WW"),   // 115 MUSIC_AND_LOOP
    LATER("WWW"),
    LATER("WWW"),    // 116 MUSIC_THEN, 117 MUSIC_THEN_LOOP
    LATER("WWWWW"),  // 118 START_FADE_IN_MUSIC
    LATER("WWWWWW"), // 119 START_FADE_IN_MUSIC_THEN
    LATER("WWWWW"),  // 120 START_FADE_IN_MUSIC_LOOP
    LATER("WW"),
    LATER("WW"), // 121 FADE_OUT_MUSIC_STOP, 122 MUSIC_ALTER_TEMPO
    LATER(""),   // 123 REP_SAMPLE_N_TIME
    LATER("L"),  // 124 REP_SEQUENCE_SAMPLE
    LATER(""),   // 125 STOP_SEQUENCE_SAMPLE
};

#undef ALL
#undef FIRST
#undef LATER

// Test operands: 1 one word, 2 two words, 3 one nested expression.
namespace {
// Pairs a test number with its operand kind. The type is a plain int because it holds values from
// both LifeTest and LifeTestLater, whose numbers overlap from 34 up. Number 35 is
// EV_TEST_ZV_END_ANIM with two words in the first game but EV2_CVARS with one word later, so each
// list must take its names from the right enum.
struct TestOperand {
    int type;
    uint8_t kind;
};

// Expands a short list into a full row indexed by test number, so only tests with operands need
// listing. The list length N is deduced from the array, and a new entry needs no count to be
// updated.
template <size_t N> constexpr std::array<uint8_t, 64> testRow(const TestOperand (&items)[N]) {
    // The braces zero the row, and zero is the kind for no operands: EV_COL, listed nowhere, ends
    // up as 0.
    std::array<uint8_t, 64> row{};
    // Each type must be below 64, the row length. If a type were listed twice, the later entry
    // would win.
    for (const TestOperand& item : items)
        row[size_t(item.type)] = item.kind;
    return row;
}

// Operands: 1 one word, 2 two words, 3 one nested expression.
constexpr TestOperand firstGameTests[] = {
    {EV_DIST, 1},  {EV_FOUND, 3},  {EV_POSREL, 1}, {EV_RANDOM, 1}, {EV_OBJ_FOUND, 1}, {EV_TEST_ZV_END_ANIM, 2},
    {EV_CVARS, 1}, {EV_THROWN, 1},
};
// Serves game ids 1, 2 and 3. Tests up to 33 use the shared EV_ names, and those above need the
// EV2_ names. EV_CVARS here would mark number 37, which is EV2_THROWN in these games, and leave 35
// without its word.
constexpr TestOperand laterGameTests[] = {
    {EV_DIST, 1},      {EV_FOUND, 3},  {EV_POSREL, 1},  {EV_RANDOM, 1},
    {EV_OBJ_FOUND, 1}, {EV2_CVARS, 1}, {EV2_THROWN, 1}, {EV2_MATRIX, 2},
};
// Fifth game: POSREL and HALF take an expression, CURRENT_MUSIC a word.
constexpr TestOperand fifthGameTests[] = {
    {EV_DIST, 1},           {EV_FOUND, 3},  {EV_POSREL, 3},  {EV_RANDOM, 1},  {EV_OBJ_FOUND, 1},
    {EV2_CURRENT_MUSIC, 1}, {EV2_CVARS, 1}, {EV2_THROWN, 1}, {EV2_MATRIX, 2}, {EV2_HALF, 3},
};
} // namespace

// Rows follow the game id, so the three middle games share one list. The same number can differ
// from row to row: 19, POSREL, is kind 1 in rows 0 to 3 and kind 3 in row 4, and 34 has no operand
// in rows 0 to 3 but takes a word in row 4, where it is EV2_CURRENT_MUSIC. A wrong kind would make
// a reader consume too much or too little and lose its place in the script.
const std::array<uint8_t, 64> lifeTestOperands[kLifeGames] = {
    testRow(firstGameTests), testRow(laterGameTests), testRow(laterGameTests), testRow(laterGameTests), testRow(fifthGameTests),
};

// The position is the canonical number, in the same order as the rows of lifeOperandFormatsByGame.
// Dropping a name still compiles: every later name moves down by one and the last slot becomes
// null, which getLifeOpcodeName would then return for 125. Entry 103, the opcode that does
// nothing, is spelled "UNKNOWN", the same text getLifeOpcodeName gives for numbers out of range,
// so the name alone does not show whether an opcode is valid.
const char* const lifeOpcodeNames[kLifeCanonicalOpcodes] = {
    "DO_MOVE",
    "ANIM_ONCE",
    "ANIM_ALL_ONCE",
    "BODY",
    "IF_EGAL",
    "IF_DIFFERENT",
    "IF_SUP_EGAL",
    "IF_SUP",
    "IF_INF_EGAL",
    "IF_INF",
    "GOTO",
    "RETURN",
    "END",
    "ANIM_REPEAT",
    "ANIM_MOVE",
    "MOVE",
    "HIT",
    "MESSAGE",
    "MESSAGE_VALUE",
    "VAR",
    "INC",
    "DEC",
    "ADD",
    "SUB",
    "LIFE_MODE",
    "SWITCH",
    "CASE",
    "CAMERA",
    "START_CHRONO",
    "MULTI_CASE",
    "FOUND",
    "LIFE",
    "DELETE",
    "TAKE",
    "IN_HAND",
    "READ",
    "ANIM_SAMPLE",
    "SPECIAL",
    "DO_REAL_ZV",
    "SAMPLE",
    "TYPE",
    "GAME_OVER",
    "MANUAL_ROT",
    "RND_FREQ",
    "MUSIC",
    "SET_BETA",
    "DO_ROT_ZV",
    "STAGE",
    "FOUND_NAME",
    "FOUND_FLAG",
    "FOUND_LIFE",
    "CAMERA_TARGET",
    "DROP",
    "FIRE",
    "TEST_COL",
    "FOUND_BODY",
    "SET_ALPHA",
    "STOP_BETA",
    "DO_MAX_ZV",
    "PUT",
    "C_VAR",
    "DO_NORMAL_ZV",
    "DO_CARRE_ZV",
    "SAMPLE_THEN",
    "LIGHT",
    "SHAKING",
    "INVENTORY",
    "FOUND_WEIGHT",
    "UP_COOR_Y",
    "SPEED",
    "PUT_AT",
    "DEF_ZV",
    "HIT_OBJECT",
    "GET_HARD_CLIP",
    "ANGLE",
    "REP_SAMPLE",
    "THROW",
    "WATER",
    "PICTURE",
    "STOP_SAMPLE",
    "NEXT_MUSIC",
    "FADE_MUSIC",
    "STOP_HIT_OBJECT",
    "COPY_ANGLE",
    "END_SEQUENCE",
    "SAMPLE_THEN_REPEAT",
    "WAIT_GAME_OVER",
    "GET_MATRICE",
    "STAGE_LIFE",
    "CONTINUE_TRACK",
    "ANIM_RESET",
    "RESET_MOVE_MANUAL",
    "PLUIE",
    "ANIM_HYBRIDE_ONCE",
    "ANIM_HYBRIDE_REPEAT",
    "MODIF_C_VAR",
    "CALL_INVENTORY",
    "BODY_RESET",
    "DEL_INVENTORY",
    "SET_INVENTORY",
    "PLAY_SEQUENCE",
    "2D_ANIM_SAMPLE",
    "SET_GROUND",
    "UNKNOWN",
    "DEF_ABS_ZV",
    "DEF_SEQUENCE_SAMPLE",
    "READ_ON_PICTURE",
    "FIRE_UP_DOWN",
    "DO_ROT_CLUT",
    "STOP_CLUT",
    "IF_IN",
    "IF_OUT",
    "SET_VOLUME_SAMPLE",
    "FADE_IN_MUSIC",
    "SET_MUSIC_VOLUME",
    "MUSIC_AND_LOOP",
    "MUSIC_THEN",
    "MUSIC_THEN_LOOP",
    "START_FADE_IN_MUSIC",
    "START_FADE_IN_MUSIC_THEN",
    "START_FADE_IN_MUSIC_LOOP",
    "FADE_OUT_MUSIC_STOP",
    "MUSIC_ALTER_TEMPO",
    "REP_SAMPLE_N_TIME",
    "REP_SEQUENCE_SAMPLE",
    "STOP_SEQUENCE_SAMPLE",
};
