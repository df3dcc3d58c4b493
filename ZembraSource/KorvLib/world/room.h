// The rooms of a floor: their boxes, zones, positions and camera lists.
#pragma once
#include <cstdint>
#include <vector>

#include "world/zv.h"

// A horizontal rectangle, bounds included, in tens of room units.
struct Rect {
    int16_t x1 = 0, z1 = 0, x2 = 0, z2 = 0;
};

struct ZonePoint {
    int16_t x = 0, z = 0;
};

// Scene zone types the engine acts on.
enum SceneZoneType : uint32_t {
    kZoneRoomLink = 0,
    kZoneMaterial = 8,
    kZoneValue = 9, // among hard boxes: the box of a world object of ZV type 4
    kZoneStageLife = 10,
};

// A hard box or a scene zone.
struct RoomBox {
    ZV zv;
    uint32_t type = 0;
    uint32_t parameter = 0;
};

struct Room {
    int32_t cameraCount = 0;
    uint32_t hardBoxCount = 0;
    std::vector<RoomBox> hardBoxes;
    uint32_t sceneZoneCount = 0;
    std::vector<RoomBox> sceneZones;
    int32_t worldX = 0, worldY = 0, worldZ = 0; // position in the floor, in tens of room units
    std::vector<uint16_t> cameras;              // floor camera numbers
};
