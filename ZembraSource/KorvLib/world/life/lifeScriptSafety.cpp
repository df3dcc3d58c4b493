// Which scripts a native function may run: those without the opcodes whose effects only the
// interpreter carries out (animation, movement, collision boxes, actions, pictures, sequences).
#include "world/life/nativeLifeScripts.h"
#include "world/world.h"

#include "data/data.h"
#include "world/gameData.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeOpcodes.h"

#include <array>

namespace {
constexpr std::array<int, 49> unsafeOpcodes = {
    0,  1,  2,  3,  13, 14, 15, 16, 36, 37, 38, 42, 45, 46, 47, 53, 56, 57,  58,  59,  61,  62,  68,  69,  70,
    71, 72, 73, 74, 76, 77, 78, 82, 83, 84, 89, 90, 91, 92, 93, 94, 97, 100, 101, 102, 103, 104, 105, 107,
};
} // namespace

bool isUnsafeLifeOpcode(int canonical) {
    for (int unsafe : unsafeOpcodes)
        if (unsafe == canonical)
            return true;
    return false;
}

bool isLifeBytecodeSafe(const uint8_t* bytes, size_t byteCount, int game) {
    if (!bytes || byteCount < 2)
        return false;
    LifeCursorScope keep;
    setLifeScript(reinterpret_cast<const int16_t*>(bytes), byteCount / 2);
    while (lifeCursor < lifeScriptEnd) {
        const int16_t opcode = readLifeWord();
        if (opcode == 0 && lifeCursor == lifeScriptEnd)
            return true; // a final zero word ends the script
        if (opcode & 0x8000)
            readLifeWord();
        const int canonical = remapLifeOpcode(game, opcode & 0x7FFF);
        if (isUnsafeLifeOpcode(canonical))
            return false;
        if (canonical >= 0)
            skipLifeOperands(getLifeOperandFormat(game, canonical), game);
        if (lifeRunFault)
            return false; // the last instruction is cut short: what it does cannot be known
    }
    return true;
}

bool isLifeScriptSafe(int32_t lifeNumber) {
    const uint8_t* entry = listLife ? listLife->get(lifeNumber) : nullptr;
    if (!entry)
        return false;
    const int32_t size = getPakSize("LISTLIFE", lifeNumber);
    const int32_t held = listLife->sizeOf(lifeNumber);
    if (size <= 0 || held <= 0)
        return false;
    // A cut-short script is logged under its own number.
    const int32_t keepLifeNumber = currentLifeNumber;
    currentLifeNumber = lifeNumber;
    const bool safe = isLifeBytecodeSafe(entry, size_t(size < held ? size : held), int(gameId));
    currentLifeNumber = keepLifeNumber;
    return safe;
}
