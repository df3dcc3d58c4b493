// The inventory screens' drawing over damaged saved state: inventory lists and counts of any
// value, world objects with any name, action bits, body and counter, and snapshots of any size
// turned into the dimmed backdrop.
// Input: [game][current inventory][count: 2 bytes LE][first][selected][colour][action]
// [objects: 1 byte][per object: foundName, foundFlag, foundBody, stageLife as 2 bytes LE each]
// [inventory entries: 2 bytes LE each, up to 50][snapshot width, height: 2 bytes LE each][RGBA].
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/inventory.h"
#include "world/world.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    int byte() { return at < size ? data[at++] : 0; }
    int word() {
        const int low = byte();
        return int16_t(low | byte() << 8);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    Bytes in{data, size};
    gameId = GameId(in.byte() % 5);
    currentInventory = int16_t(in.byte() % 3);
    const int count = in.word();
    const int first = in.byte() - 8, selected = in.byte() - 8, colour = in.byte(), action = in.byte() % 8 - 1;
    worldObjects.assign(size_t(in.byte() % 20), WorldObject{});
    for (WorldObject& o : worldObjects) {
        o.foundName = int16_t(in.word());
        o.foundFlag = uint16_t(in.word());
        o.foundBody = int16_t(in.word());
        o.stageLife = int16_t(in.word());
    }
    const int list = currentInventory & 1;
    inventoryCounts[list] = int16_t(count);
    for (int i = 0; i < kInventoryListSize; ++i)
        inventories[list][i] = int16_t(in.word());
    inventoryView = InventoryView{};
    for (int object = -1; object <= int(worldObjects.size()); ++object)
        inventoryView.actionCount = listObjectActions(object, inventoryView.actions);
    drawInventoryList(first, selected, colour);
    drawActionList(action);
    drawFoundObjectScreen(action % 3, colour, 15000);

    const int width = in.word() & 0x3FF, height = in.word() & 0x3FF;
    const size_t rest = size - std::min(in.at, size);
    if (size_t(width) * size_t(height) * 4 <= rest) {
        std::vector<uint8_t> backdrop(screenBytes);
        buildDimmedBackdrop(data + in.at, width, height, backdrop.data());
    }
    worldObjects.clear();
    inventoryCounts[0] = inventoryCounts[1] = 0;
    currentInventory = 0;
    return 0;
}
