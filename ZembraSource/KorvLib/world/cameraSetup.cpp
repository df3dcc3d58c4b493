// The camera set-up: switches to newCamera in the current room with its picture, masks and 2D
// animations, places the view and finds the actors it shows.
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/floor.h"
#include "world/world.h"

#include <cstdio>

void setupCamera() {
    const Room* room = findRoom(currentRoom);
    const int cameras = int(roomCameras.size());
    if (!room || cameras == 0) {
        // A room without a usable camera keeps the view it had rather than read past its list.
        std::printf("[MLOOP] Room %d of floor %d has no camera to show\n", int(currentRoom), int(currentFloor));
        needCameraRefresh = 0;
        return;
    }
    freezeGameClock();
    clearCameraAnimations();

    currentCamera = int16_t(newCamera >= 0 && newCamera < cameras ? newCamera : 0);
    const FloorCamera& camera = *roomCameras[size_t(currentCamera)];
    const int floorCamera = int(&camera - floorCameras.data());
    std::printf("[MLOOP] Camera %d of room %d (floor camera %d)\n", int(currentCamera), int(currentRoom), floorCamera);
    loadCameraPicture(floorCamera);
    if (gameId == VELD1)
        buildCameraMasks();
    else
        readCameraMasks(floorCamera);
    newCameraPicture = true;
    if (gameId != VELD1)
        loadCameraAnimations(floorCamera);

    orientCamera(camera.alpha, camera.beta, camera.gamma);
    placeCamera((camera.x - room->worldX) * 10, (room->worldY - camera.y) * 10, (room->worldZ - camera.z) * 10);
    setProjectionParameters(160, 100, camera.distance, camera.focalX, camera.focalY);
    buildCameraRoomList();

    updateActorsInRoom();
    buildVisibleActorList();

    if (cameraPictureBuffer && backgroundBuffer)
        copyScreen(cameraPictureBuffer, backgroundBuffer);

    redrawMode = needCameraRefresh == 2 || redrawMode == 2 ? 2 : 1;
    needCameraRefresh = 0;

    unfreezeGameClock();
    const RoomView* view = size_t(currentCamera) < roomCameraZones.size() ? roomCameraZones[size_t(currentCamera)] : nullptr;
    if (view)
        for (size_t i = 0; i < view->animZones.size(); ++i)
            startCameraAnimation(int(i));
}
