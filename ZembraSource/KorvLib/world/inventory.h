// The two inventories: world objects held, newest first, and the object in hand.
#pragma once
#include <cstdint>
#include <map>

#include "world/world.h"

// Index of the object in the current inventory, -1 when it is not there.
int findInInventory(int object);
// Takes the object out of the current inventory; clears its held bit in every case.
void removeFromInventory(int object);

// ---- Offers and the screens of the inventory ----

// Offers the player refused lately: world object -> game tick of the refusal. The same object is
// not offered again within 60 ticks of it.
extern std::map<int, int32_t> recentlyFoundObjects;
constexpr int32_t kOfferRefusalTicks = 60;

// At most this many actions (bits 0 to 10 of foundFlag, bit k offering message 23 + k) are listed.
constexpr int kMaxObjectActions = 5;
constexpr int kFirstActionMessage = 23;
constexpr int kObjectActionBits = 11;
// The message numbers of the actions an object offers, in bit order; their count.
int listObjectActions(int object, int16_t messages[kMaxObjectActions]);

// What the found-object and inventory screens show: the model turning (angle and distance) and
// its body, the action list, the times of the last moves in each list (the highlight's swell),
// and the box the inventory's model turns in.
struct InventoryView {
    int32_t angle = 0;
    int32_t bodyNumber = -1;
    int16_t actions[kMaxObjectActions] = {};
    int32_t actionCount = 0;
    uint64_t listMoveMs = 0, actionMoveMs = 0; // 0: no move yet
    int32_t modelBox[4] = {0, 0, 0, 0};
};
extern InventoryView inventoryView;

// The found-object screen inside the frame's window: the model at `distance`, the object's name
// (message `name`) and the choice (0 leave, 1 take, 2 cannot be taken).
void drawFoundObjectScreen(int choice, int name, int distance);
// The list of the current inventory from entry `first` (5 lines), entry `selected` highlighted in
// `colour`; returns the selected world object (-1 when the entry is none).
int drawInventoryList(int first, int selected, int colour);
// The action list of inventoryView, action `selected` highlighted (-1 none).
void drawActionList(int selected);
// Fifth game: once the snapshot is ready, the 320 x 200 dimmed backdrop of the found-object screen.
void buildDimmedSnapshot();
// The same from given RGBA pixels (rows top-down) of at least 320 x 200: each backdrop pixel a
// grey level of colours 16 to 31; false, with the backdrop left as it was, for smaller pixels.
bool buildDimmedBackdrop(const uint8_t* rgba, int width, int height, uint8_t* backdrop);
// The fifth game's dimmed backdrop and whether it is built.
extern uint8_t dimmedSnapshot[64000];
extern bool dimmedSnapshotReady;
