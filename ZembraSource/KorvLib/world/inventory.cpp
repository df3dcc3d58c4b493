// The inventory lists that taking, dropping and deleting objects change.
#include "world/inventory.h"
#include "world/world.h"

#include "data/data.h"
#include "world/worldObject.h"

#include <cstddef>

// Two fixed-size lists of world object indices, each with its own count and object in hand, are
// picked by currentInventory, and searching and removing act on the picked one. Removal relies on
// the search, closes the gap it leaves and then updates the world object's flag word. Listing
// actions reads that flag word alone, whichever list is current.
int16_t inventories[2][kInventoryListSize] = {};
int16_t inventoryCounts[2] = {};
int16_t currentInventory = 0;
int16_t inHand[2] = {-1, -1};

int getInventoryCapacity() { return gameId == VELD1 || gameId == PIMB ? 30 : 50; }

namespace {
int16_t* currentList() { return inventories[currentInventory & 1]; }
int currentCount() {
    const int count = inventoryCounts[currentInventory & 1];
    return count < 0 ? 0 : count > kInventoryListSize ? kInventoryListSize : count;
}
} // namespace

int findInInventory(int object) {
    const int16_t* list = currentList();
    for (int i = 0; i < currentCount(); ++i)
        if (list[i] == object)
            return i;
    return -1;
}

void removeFromInventory(int object) {
    const int index = findInInventory(object);
    if (index >= 0) {
        int16_t* list = currentList();
        const int capacity = getInventoryCapacity();
        for (int i = index; i + 1 < capacity; ++i)
            list[i] = list[i + 1];
        // The search stops at the count, so a hit means at least one entry and this cannot go
        // below zero.
        --inventoryCounts[currentInventory & 1];
        if (gameId == VELD2 && inHand[currentInventory & 1] == object)
            inHand[currentInventory & 1] = -1;
    }
    if (object >= 0 && object < int(worldObjects.size()))
        worldObjects[size_t(object)].foundFlag &= uint16_t(~0x8000u);
}

std::map<int, int32_t> recentlyFoundObjects;
InventoryView inventoryView;

int listObjectActions(int object, int16_t messages[kMaxObjectActions]) {
    if (object < 0 || object >= int(worldObjects.size()))
        return 0;
    const uint16_t flags = worldObjects[size_t(object)].foundFlag;
    int count = 0;
    // Flags 0x8006 give messages 24 and 25 and a count of 2: the held bit lies above the scanned
    // bits.
    for (int bit = 0; bit < kObjectActionBits && count < kMaxObjectActions; ++bit)
        if (flags & (1u << bit))
            messages[count++] = int16_t(kFirstActionMessage + bit);
    return count;
}
