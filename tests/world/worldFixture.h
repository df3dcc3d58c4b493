// A scratch data folder with the world's state reset around each test, and small builders of
// bodies and rooms.
#pragma once
#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "support/dataFolder.h"
#include "support/littleEndian.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"
#include "support/scratchFolder.h"
#include "support/worldDataWriter.h"
#include "world/world.h"
#include "world/collisionBoxes.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <array>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

// Resets the world's globals to a game's start values.
inline void resetWorld(int game) {
    gameId = GameId(game);
    CVars.assign(size_t(cvarCountForGame(game)), 0);
    cvarIdTable = cvarIdTableForGame(game);
    for (Actor& a : actors)
        a = Actor{};
    currentActorIndex = 0;
    currentActor = &actors[0];
    worldObjects.clear();
    worldObjectCount = 0;
    rooms.clear();
    floorCameras.clear();
    roomCameras.clear();
    roomCameraZones.clear();
    roomCameraCount = 0;
    currentRoom = 0;
    currentFloor = 0;
    currentCamera = -1;
    cameraTargetActor = cameraTargetObject = -1;
    inventoryCounts[0] = inventoryCounts[1] = 0;
    inHand[0] = inHand[1] = -1;
    currentInventory = 0;
    listBody.reset();
    listAnim.reset();
}

struct WorldFolder {
    DataFolder folder;
    explicit WorldFolder(int game = VELD1) { resetWorld(game); }
    ~WorldFolder() {
        listBody.reset();
        listAnim.reset();
    }
    std::string path() const { return folder.path().string(); }
};

// A body entry without bones or primitives: its bounds and points.
inline std::vector<uint8_t> bodyEntry(std::array<int16_t, 6> box, const std::vector<std::array<int16_t, 3>>& points = {}) {
    std::vector<uint8_t> v;
    auto put = [&](int value) { put16(v, uint32_t(value)); };
    put(0);
    for (int16_t b : box)
        put(b);
    put(0);
    put(int(points.size()));
    for (const auto& p : points)
        for (int16_t c : p)
            put(c);
    put(0);
    return v;
}

// Writes LISTBODY.PAK with the bodies and opens the body cache on it.
inline void useBodies(const WorldFolder& world, const std::vector<std::vector<uint8_t>>& bodies) {
    PakWriter pak;
    for (const auto& b : bodies)
        pak.addStored(b);
    world.folder.write("LISTBODY.PAK", pak.bytes());
    listBody = createHqrCache("LISTBODY", 37000);
}

// A room of the current floor placed directly in the tables.
inline Room& addRoom(int worldX, int worldY, int worldZ) {
    Room room;
    room.worldX = worldX;
    room.worldY = worldY;
    room.worldZ = worldZ;
    rooms.push_back(room);
    return rooms.back();
}

inline RoomBox makeBox(int x1, int x2, int y1, int y2, int z1, int z2, uint32_t type = 0, uint32_t parameter = 0) {
    RoomBox box;
    box.zv = ZV{x1, x2, y1, y2, z1, z2};
    box.type = type;
    box.parameter = parameter;
    return box;
}

// An actor slot in use at a room position with a box around it.
inline Actor& placeTestActor(int slot, int object, int room, int x, int y, int z, ZV relative) {
    Actor& a = actors[slot];
    a = Actor{};
    a.worldObjectIndex = int16_t(object);
    a.room = int16_t(room);
    a.roomX = a.worldX = int16_t(x);
    a.roomY = a.worldY = int16_t(y);
    a.roomZ = a.worldZ = int16_t(z);
    a.zv = ZV{relative.x1 + x, relative.x2 + x, relative.y1 + y, relative.y2 + y, relative.z1 + z, relative.z2 + z};
    return a;
}
