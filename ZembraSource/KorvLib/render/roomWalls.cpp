// Which masks of a room view concern an object, and the second game's test that hides an object of
// another room behind a wall of the room the camera shows.
#include "render/roomWalls.h"
#include "render/render.h"

#include "data/data.h"
#include "world/world.h"

namespace {

// Decides whether a mask of the current camera's room view stands in front of an object. The
// object's floor position is compared with the mask's zones first. For an object in another room,
// isHiddenBehindRoomWall then looks at one mask pixel, the centre of its screen box, which
// findWallTestPoint supplies together with the view. The tests depend on currentCamera and
// currentRoom, and an index outside roomCameras gives no camera and so no view.
const FloorCamera* wallsFloorCamera() {
    if (currentCamera < 0 || currentCamera >= int(roomCameras.size()))
        return nullptr;
    return roomCameras[size_t(currentCamera)];
}

// The current camera's view of a room, or -1.
int roomViewOf(int room) {
    const FloorCamera* camera = wallsFloorCamera();
    for (size_t v = 0; camera && v < camera->roomViews.size(); ++v)
        if (camera->roomViews[v].room == room)
            return int(v);
    return -1;
}

} // namespace

bool maskConcernsObject(const Actor& actor, const CameraMask& mask) {
    if (objectInMaskZones(actor, mask))
        return true;
    for (const Rect& zone : mask.zones)
        if (objectPointInZone(actor, zone))
            return true;
    return false;
}

bool objectInMaskZones(const Actor& actor, const CameraMask& mask) {
    // The actor's box is ten times finer than the zones. The division truncates towards zero, so
    // 1239 becomes 123 and -5 becomes 0.
    const int x1 = actor.zv.x1 / 10, x2 = actor.zv.x2 / 10, z1 = actor.zv.z1 / 10, z2 = actor.zv.z2 / 10;
    for (const Rect& zone : mask.zones) {
        if (gameId == ORVANE) {
            // Here an overlap is enough, while the other games want the whole box inside the zone,
            // edges included. The ends differ: a box starting exactly at zone.x2 counts, one
            // ending exactly at zone.x1 does not.
            if (zone.x2 >= x1 && zone.x1 < x2 && zone.z2 >= z1 && zone.z1 < z2)
                return true;
        } else if (x1 >= zone.x1 && z1 >= zone.z1 && zone.x2 >= x2 && zone.z2 >= z2) {
            return true;
        }
    }
    return false;
}

bool objectPointInZone(const Actor& actor, const Rect& zone) {
    if ((gameId != VELD2 && gameId != VELD3) || actor.room == currentRoom)
        return false;
    const int x = (actor.roomX + actor.stepX) / 10, z = (actor.roomZ + actor.stepZ) / 10;
    return zone.x1 <= x && x <= zone.x2 && zone.z1 <= z && z <= zone.z2;
}

bool findWallTestPoint(Actor& actor, int x, int y, int z, int alpha, int beta, int gamma, Body* body, int& view, int& centreX,
                       int& centreY) {
    if (gameId != VELD2 || actor.room == currentRoom)
        return false;
    if (cameraTargetActor >= 0 && cameraTargetActor < kActorSlots && &actor == &actors[cameraTargetActor])
        return false;
    view = roomViewOf(actor.room);
    if (view < 0)
        return false;
    // The box comes back through the shared lastDrawnBox, so it must be read before anything else
    // is measured or drawn.
    computeBodyScreenBox(x, y, z, alpha, beta, gamma, body);
    if (lastDrawnBox[0] > lastDrawnBox[2] || lastDrawnBox[1] > lastDrawnBox[3])
        return false;
    centreX = (lastDrawnBox[0] + lastDrawnBox[2]) / 2;
    centreY = (lastDrawnBox[1] + lastDrawnBox[3]) / 2;
    return true;
}

bool isHiddenBehindRoomWall(Actor& actor, int x, int y, int z, int alpha, int beta, int gamma, Body* body) {
    int view = -1, centreX = 0, centreY = 0;
    if (!findWallTestPoint(actor, x, y, z, alpha, beta, gamma, body, view, centreX, centreY))
        return false;
    // findWallTestPoint succeeds only when roomViewOf found a view, which needs a camera, so the
    // pointer is not null here.
    const std::vector<CameraMask>& masks = wallsFloorCamera()->roomViews[size_t(view)].masks;
    for (size_t m = 0; m < masks.size(); ++m)
        if (maskConcernsObject(actor, masks[m]) && isMaskPixelSet(view, int(m), centreX, centreY))
            return true;
    return false;
}
