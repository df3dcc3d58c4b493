// The camera: angles, position and projection of the current picture, and the rooms it sees.
#pragma once
#include <cstdint>

#include "render/render.h"

struct CameraAngles {
    int32_t alpha, beta, gamma; // each & 1023
    int32_t sine[3], cosine[3];
    bool on[3]; // false: that rotation is skipped
};
struct CameraPosition {
    int32_t x, y, z;
};
struct ProjectionParameters {
    int32_t centreX, centreY, distance, focalX, focalY;
};

extern CameraAngles cameraAngles;
extern CameraPosition cameraPosition;
extern ProjectionParameters projectionParameters;
constexpr int cameraRoomListSize = 30; // 29 rooms and the end mark 255
extern uint8_t cameraRoomList[cameraRoomListSize];

// The same from given lists: the rooms linked by the room's zones, then the camera's room views.
void buildCameraRoomListFrom(const int* linkedRooms, int linkedCount, const int* viewRooms, int viewCount);
// The camera's sine and cosine of an angle (1024 steps a turn, 32767 for one).
int32_t cameraSine(int angle);
int32_t cameraCosine(int angle);
