// The two inventories: world objects held, newest first, and the object in hand.
#pragma once
#include <cstdint>

constexpr int kInventoryListSize = 50;
extern int16_t inventories[2][kInventoryListSize];
extern int16_t inventoryCounts[2];
extern int16_t currentInventory;
extern int16_t inHand[2];

// Entries an inventory may hold: 30 for the first two games, else 50.
int getInventoryCapacity();
// Index of the object in the current inventory, -1 when it is not there.
int findInInventory(int object);
// Takes the object out of the current inventory; clears its held bit in every case.
void removeFromInventory(int object);
