// The fixed cameras of a floor and what each shows of the rooms it sees.
#pragma once
#include <cstdint>
#include <vector>

#include "world/room.h"

struct CameraMask {
    uint16_t zoneCount = 0;
    std::vector<Rect> zones;
};

// One polygon of a camera's zone: pointCount points and a copy of the first after them.
struct ZonePolygon {
    uint16_t pointCount = 0;
    std::vector<ZonePoint> points;
};

// What one camera shows of one room.
struct RoomView {
    int16_t room = 0;
    uint16_t maskOffset = 0; // offsets of the view's blocks in the camera's file record
    uint16_t zoneOffset = 0;
    uint16_t animZoneOffset = 0;   // games 1 to 4
    uint16_t visibilityOffset = 0; // games 1 to 4
    int16_t light[6] = {};
    std::vector<CameraMask> masks; // games 1 to 4
    std::vector<ZonePolygon> zonePolygons;
    std::vector<std::vector<Rect>> animZones; // games 1 to 4: one list per 2D animation
    std::vector<Rect> visibilityRects;        // games 1 to 4
};

struct FloorCamera {
    int16_t alpha = 0, beta = 0, gamma = 0;
    int16_t x = 0, y = 0, z = 0; // tens of room units
    int16_t distance = 0, focalX = 0, focalY = 0;
    uint16_t roomViewCount = 0;
    std::vector<RoomView> roomViews;
};
