// The object file reader over any bytes for a game chosen by the first byte, then the world
// operations that take object numbers from that data: activation, removal, placement, drops,
// taking and deleting.
#include "data/data.h"
#include "data/gameDetection.h"
#include "world/world.h"
#include "world/collision.h"
#include "world/collisionBoxes.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <cstdio>

// Parses the bytes after the first into world objects, makes them the global world and runs the
// world operations on it; input that does not parse leaves worldObjects as it was. The globals
// outlive a call, so actors, rooms and inventory counts are set again before the first operation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    gameId = GameId(data[0] % kGameCount);
    CVars.assign(size_t(cvarCountForGame(gameId)), 0);
    cvarIdTable = cvarIdTableForGame(gameId);
    std::vector<WorldObject> objects;
    if (!parseWorldObjects(data + 1, size - 1, gameId, objects))
        return 0;
    worldObjects = objects;
    // Slots may still hold object indices from the previous input's world; -1 unlinks them.
    for (Actor& a : actors)
        a.worldObjectIndex = -1;
    rooms.assign(2, Room{});
    rooms[1].worldX = 7;
    currentFloor = 0;
    currentRoom = 0;
    // A raw field of the last object, so the camera target can be any 16-bit number, not just a
    // valid index.
    cameraTargetObject = int16_t(worldObjects.empty() ? -1 : worldObjects.back().foundLife);
    inventoryCounts[0] = inventoryCounts[1] = 0;
    currentInventory = 0;

    updateActorsInRoom();
    buildVisibleActorList();
    for (size_t i = 0; i < worldObjects.size() && i < 64; ++i) {
        const WorldObject& o = worldObjects[i];
        PutAt(int(i), o.trackNumber);
        Drop(o.foundBody, int(i));
        // Read through the reference after PutAt and Drop, so a slot they assign counts; the range
        // check guards the actors[] access.
        if (o.actorIndex >= 0 && o.actorIndex < kActorSlots) {
            currentActorIndex = o.actorIndex;
            currentActor = &actors[o.actorIndex];
            checkStageZones();
            findActorCollisions(o.actorIndex, currentActor->zv);
            findOverlappingActor(o.actorIndex);
        }
        // Unrelated fields serve as object and slot numbers, which brings in negative and
        // oversized ones.
        takeObject(o.foundName);
        deleteObject(o.life);
        removeActor(o.animInfo);
    }
    updateActorsInRoom();
    for (int slot = 0; slot < kActorSlots; ++slot)
        removeActor(slot);
    return 0;
}
