// Stand-in for the game loop until it is built (replaced by the main loop with its input copies,
// its LIFE throttle and its camera set-up): no input, no throttle, and a camera set-up without
// pictures.
#include "world/world.h"
#include "world/floor.h"

#include "render/render.h"

uint8_t frameJoyD = 0;
uint8_t frameClick = 0;

// No throttle: every run sees the actor's own events.
int32_t getThrottledAnim(int slot) { return slot >= 0 && slot < kActorSlots ? actors[slot].anim : -1; }
bool getThrottledEndAnim(int slot) { return slot >= 0 && slot < kActorSlots && actors[slot].endAnim != 0; }
bool getThrottledEndFrame(int slot) { return slot >= 0 && slot < kActorSlots && actors[slot].endFrame != 0; }
void resetLifeThrottleEvents(int, bool) {}
void setLifeThrottlePendingAnim(int, int) {}

// The chosen camera, its view and the rooms it sees; no picture, masks or actors yet.
void setupCamera() {
    if (newCamera >= 0 && newCamera < roomCameraCount)
        currentCamera = int16_t(newCamera);
    const Room* room = findRoom(currentRoom);
    if (room && currentCamera >= 0 && currentCamera < int(roomCameras.size()) && roomCameras[size_t(currentCamera)]) {
        const FloorCamera& camera = *roomCameras[size_t(currentCamera)];
        orientCamera(camera.alpha, camera.beta, camera.gamma);
        placeCamera((camera.x - room->worldX) * 10, (room->worldY - camera.y) * 10, (room->worldZ - camera.z) * 10);
        setProjectionParameters(160, 100, camera.distance, camera.focalX, camera.focalY);
    }
    buildCameraRoomList();
    needCameraRefresh = 0;
}

bool gameSceneActive() { return false; }
