// The inventory opcodes: the object in hand, the inventory switch and which inventory is current.
#include "data/data.h"
#include "world/world.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodeHandlers.h"
#include "world/life/lifeOpcodes.h"
#include "world/worldObject.h"

#include <cstdio>

namespace {

// The objects of an inventory, with their held bit set or cleared; bad entries are skipped.
void markInventory(int inventory, bool held) {
    const int count = inventoryCounts[inventory];
    // The count bounds the loop over a fixed-size list, so a bad count leaves the whole inventory
    // untouched.
    if (count < 0 || count > kInventoryListSize) {
        std::printf("[LIFE] Inventory %d holds %d objects (at most %d): left as it is\n", inventory, count, kInventoryListSize);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int object = inventories[inventory][i];
        if (!isLifeObject(object, "inventory"))
            continue;
        uint16_t& flags = worldObjects[size_t(object)].foundFlag;
        flags = held ? uint16_t(flags | kFoundHeld) : uint16_t(flags & ~kFoundHeld);
    }
}

} // namespace

int32_t readLifeOperand(int canonical, int position) {
    const char* format = getLifeOperandFormat(gameId, canonical);
    // The letter E in the operand format marks an expression; other operands are one plain word.
    // The position must lie inside the format string.
    if (format && format[position] == 'E')
        return evalVar();
    return readLifeWord();
}

void lifeInHand(LifeRun& run) {
    // Read before the inventory is tested, so the cursor passes the operand even when nothing is
    // changed.
    const int32_t object = readLifeOperand(run.canonical, 0);
    if (currentInventory < 0 || currentInventory > 1)
        return;
    // -1 is accepted and empties the hand.
    if (object != -1 && !isLifeObject(object, "IN_HAND"))
        return;
    inHand[currentInventory] = int16_t(object);
}

void lifeInventory(LifeRun&) { inventoryEnabled = readLifeWord(); }

void lifeSetInventory(LifeRun&) {
    const int16_t inventory = readLifeWord();
    if (inventory != currentInventory && (inventory == 0 || inventory == 1)) {
        // The old inventory is cleared before the new one is marked. An object listed in both must
        // end up held, and the reverse order would clear its bit.
        if (currentInventory == 0 || currentInventory == 1)
            markInventory(currentInventory, false);
        currentInventory = inventory;
        markInventory(inventory, true);
    }
    std::printf("[LIFE] SET_INVENTORY %d\n", inventory);
}

void lifeDelInventory(LifeRun&) {
    if (gameId != VELD3 && gameId != ORVANE) {
        std::printf("[LIFE] DEL_INVENTORY only known in VELD3 and Orvane\n");
        return;
    }
    if (currentInventory < 0 || currentInventory > 1)
        return;
    // The held bits go first, because markInventory walks the list by its count and would find
    // nothing once that is zero.
    markInventory(currentInventory, false);
    inHand[currentInventory] = -1;
    inventoryCounts[currentInventory] = 0;
    currentAction = 0;
    std::printf("[LIFE] DEL_INVENTORY %d\n", currentInventory);
}
