/*
 * Turns a game's raw opcode into its canonical number and looks up that number's name and operand
 * letters, answering out-of-range input with -1, "UNKNOWN" or null.
 */
#include "world/life/lifeOpcodes.h"
#include "world/world.h"

#include "data/data.h"

int remapLifeOpcode(int game, int raw) {
    if (raw < 0)
        return -1;
    // Raw 18 stays 18 for VELD1 but becomes 19 in the other games.
    if (game == VELD1)
        return raw < kLifeRawOpcodesFirstGame ? lifeOpcodeRemapFirstGame[raw] : -1;
    return raw < kLifeRawOpcodesLaterGames ? lifeOpcodeRemapLaterGames[raw] : -1;
}

const char* getLifeOpcodeName(int canonical) {
    if (canonical < 0 || canonical >= kLifeCanonicalOpcodes)
        return "UNKNOWN";
    return lifeOpcodeNames[canonical];
}

const char* getLifeOperandFormat(int game, int canonical) {
    if (game < 0 || game >= kLifeGames || canonical < 0 || canonical >= kLifeCanonicalOpcodes)
        return nullptr;
    return lifeOperandFormatsByGame[canonical][game];
}
