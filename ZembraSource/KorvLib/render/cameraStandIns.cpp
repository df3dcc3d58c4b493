// Stand-ins for the cameras and on-screen messages of the renderer until they are built. Each is
// weak: the real definition replaces it at link time.
#include "world/worldNeighbours.h"

#include "world/floor.h"

#include <cstdio>

#define STAND_IN __attribute__((weak))

// Without the camera's room list: the current room and the rooms the current camera shows.
STAND_IN int isRoomInCameraView(int room) {
    if (room == currentRoom)
        return 1;
    if (currentCamera < 0 || currentCamera >= int(roomCameras.size()) || !roomCameras[currentCamera])
        return 0;
    for (const RoomView& view : roomCameras[currentCamera]->roomViews)
        if (view.room == room)
            return 1;
    return 0;
}

// No pictures yet: the camera set-up only takes the chosen camera.
STAND_IN void setupCamera() {
    if (newCamera >= 0 && newCamera < roomCameraCount)
        currentCamera = int16_t(newCamera);
    needCameraRefresh = 0;
}

STAND_IN int findWindowsEditionCameraEntry(const char*, int) { return -1; }

STAND_IN void clearMessageSlots() {}
