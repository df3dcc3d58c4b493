// The game constants and their logical numbers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The constants of the loaded game (DEFINES.OBR), sized by game detection.
extern std::vector<int16_t> CVars;
// Logical number of the constant at each position of CVars, ended by -1; chosen by game detection
// (null until then).
extern const int32_t* cvarIdTable;

// Fills CVars from the bytes of DEFINES.OBR: two bytes each, the first the high byte, as signed
// 16-bit values; the constants past the end are 0, and a lone last byte is a high byte over 0.
void setCVarsFromDefines(const uint8_t* bytes, size_t size);
// The table of logical numbers of a game (a GameId).
const int32_t* cvarIdTableForGame(int game);
// Number of CVars entries of a game (a GameId).
int cvarCountForGame(int game);
// The position of a logical number in CVars; 0 when the game does not have it.
int32_t findCVarIndex(int32_t id);
// Whether the game has the constant of that logical number.
bool hasCVar(int32_t id);
