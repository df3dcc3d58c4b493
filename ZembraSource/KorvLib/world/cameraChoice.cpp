// The camera choice: the current camera stays while the camera target stands in its zone; else the
// room's camera whose zone holds the target and that faces it best takes over.
#include "world/floor.h"
#include "world/world.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Whether the centre of the actor's box (in tens of room units) lies in a camera's zone for the room.
bool showsActor(int camera, const Actor& actor) {
    if (camera < 0 || camera >= int(roomCameraZones.size()) || !roomCameraZones[size_t(camera)])
        return false;
    return isInCameraZone(actor.zv.x1 / 10, actor.zv.x2 / 10, actor.zv.z1 / 10, actor.zv.z2 / 10,
                          roomCameraZones[size_t(camera)]) != 0;
}

} // namespace

void chooseCamera() {
    if (currentCamera != -1) {
        if (cameraTargetActor == -1)
            return;
        if (cameraTargetActor >= 0 && cameraTargetActor < kActorSlots && showsActor(currentCamera, actors[cameraTargetActor]))
            return;
    }
    int choice = currentCamera;
    if (cameraTargetActor >= 0 && cameraTargetActor < kActorSlots) {
        const Actor& target = actors[cameraTargetActor];
        int best = 32000;
        const int count = std::min(roomCameraCount, int32_t(roomCameras.size()));
        for (int i = 0; i < count; ++i) {
            if (!roomCameras[size_t(i)] || !showsActor(i, target))
                continue;
            const int facing = std::abs(((roomCameras[size_t(i)]->beta - 512) & 1023) + target.beta);
            if (facing < best) {
                best = facing;
                choice = i;
            }
        }
    }
    if (choice != currentCamera) {
        newCamera = choice;
        needCameraRefresh = 1;
    }
}
