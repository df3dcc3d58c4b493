// The masks drawn over an object right after its body: the parts of the background that stand in
// front of it, cut to the object's screen box and to its stencil value.
#include "render/render.h"
#include "render/renderBackend.h"

#include "data/data.h"
#include "data/entryReader.h"
#include "world/world.h"

#include <cstdio>

// One entry per actor slot; drawStillObjectMasks passes over slots holding -1 and compares the
// others to tell which object comes first.
int32_t drawPositions[kActorSlots];
bool drawLogActive = false;

namespace {

// Under the mask 0x229, bit 0x8 must be set and bits 0x1, 0x20 and 0x200 clear: flags 0x48 pass,
// as 0x48 & 0x229 is 0x8, while 0x9 fails. Other bits are ignored.
constexpr uint16_t stillObjectFlags = 0x229, stillObjectValue = 0x8; // drawn, not animated, special or hybrid

const FloorCamera* currentFloorCamera() {
    if (currentCamera < 0 || currentCamera >= int(roomCameras.size()))
        return nullptr;
    return roomCameras[size_t(currentCamera)];
}

// The index returned also numbers the view's mask textures in the back end, so it must follow the
// order of roomViews; -1 means that the camera does not show the room.
int findRoomView(const FloorCamera& camera, int room) {
    for (size_t v = 0; v < camera.roomViews.size(); ++v)
        if (camera.roomViews[v].room == room)
            return int(v);
    return -1;
}

struct ObjectBox {
    int32_t x1, z1, x2, z2; // tens of room units
};

// Integer division drops the fraction towards zero: 19 becomes 1 and -19 becomes -1.
ObjectBox boxInZoneUnits(const Actor& actor) { return {actor.zv.x1 / 10, actor.zv.z1 / 10, actor.zv.x2 / 10, actor.zv.z2 / 10}; }

// The whole box must lie inside; edges that touch count as inside.
bool holds(const Rect& zone, const ObjectBox& box) {
    return box.x1 >= zone.x1 && box.z1 >= zone.z1 && box.x2 <= zone.x2 && box.z2 <= zone.z2;
}

bool holdsPoint(const Rect& zone, int x, int z) { return x >= zone.x1 && x <= zone.x2 && z >= zone.z1 && z <= zone.z2; }

// The object lies in the zone (the fifth game: overlaps it; the second and third: or its position
// does, for an object of another room or, in the third, one with a computed box).
bool zoneMatches(const Rect& zone, const Actor& actor, const ObjectBox& box) {
    // The low edges are strict and the high ones are not: for a zone from x 10 to 20, a box ending
    // at 10 misses it and a box starting at 20 meets it.
    if (gameId == ORVANE)
        return box.x1 <= zone.x2 && box.x2 > zone.x1 && box.z1 <= zone.z2 && box.z2 > zone.z1;
    if (holds(zone, box))
        return true;
    // The position is brought to the same tens of room units as the zones, with the step under way
    // added to it.
    const int px = (actor.roomX + actor.stepX) / 10, pz = (actor.roomZ + actor.stepZ) / 10;
    if ((gameId == VELD2 || gameId == VELD3) && actor.room != currentRoom)
        return holdsPoint(zone, px, pz);
    if (gameId == VELD3 && actor.room == currentRoom && (actor.realZv || (actor.flags & 0x8)))
        return holdsPoint(zone, px, pz);
    return false;
}

// First game: the zones lie in the camera record beside the mask polygons.
void drawFirstGameMasks(const RoomView& view, int viewIndex, const ObjectBox& box, int room) {
    if (currentCamera < 0 || currentCamera >= int(roomCameraRawData.size()) || !floorCameraData)
        return;
    // The record has to point into the floor's camera data, because the reader's size below is the
    // distance from it to the end of that data.
    const uint8_t* record = roomCameraRawData[size_t(currentCamera)];
    if (!record || record < floorCameraData || record >= floorCameraData + floorCameraDataSize)
        return;
    EntryReader in(record, size_t(floorCameraData + floorCameraDataSize - record));
    // The mask list is a count, then for each mask a zone count, a polygon offset and its zones of
    // four 16-bit values.
    in.seek(view.maskOffset);
    const uint16_t maskCount = in.u16();
    for (int m = 0; m < maskCount && !in.failed; ++m) {
        const uint16_t zoneCount = in.u16();
        in.u16(); // the polygons' offset
        bool drawn = false;
        for (int z = 0; z < zoneCount && !in.failed; ++z) {
            Rect zone;
            zone.x1 = in.s16(), zone.z1 = in.s16(), zone.x2 = in.s16(), zone.z2 = in.s16();
            // A mask is drawn once, at its first matching zone, but the remaining zones are still
            // read: leaving the loop early would put the reader in the middle of this mask instead
            // of at the next.
            if (drawn || in.failed || !holds(zone, box))
                continue;
            drawn = true;
            if (drawLogActive)
                std::printf("[DRAW]     mask %d (room %d) clipped to %d,%d-%d,%d\n", m, room, clipLeft, clipTop, clipRight,
                            clipBottom);
            submitMaskLayerInBox(viewIndex, m, clipLeft, clipTop, clipRight, clipBottom);
        }
    }
}

} // namespace

// Call it right after the object's body is drawn, while lastDrawnBox still holds that body's box.
// The box is stored in the actor, where drawStillObjectMasks later reads it for other objects, and
// becomes the clip for the masks.
void drawObjectMasks(Actor& actor) {
    actor.screenX1 = int16_t(lastDrawnBox[0]), actor.screenY1 = int16_t(lastDrawnBox[1]);
    actor.screenX2 = int16_t(lastDrawnBox[2]), actor.screenY2 = int16_t(lastDrawnBox[3]);
    setScreenClip(lastDrawnBox[0], lastDrawnBox[1], lastDrawnBox[2], lastDrawnBox[3]);
    const FloorCamera* camera = currentFloorCamera();
    // The view is that of the object's own room, which may differ from the current room.
    const int viewIndex = camera ? findRoomView(*camera, actor.room) : -1;
    if (viewIndex < 0)
        return;
    const RoomView& view = camera->roomViews[size_t(viewIndex)];
    const ObjectBox box = boxInZoneUnits(actor);
    if (gameId == VELD1) {
        drawFirstGameMasks(view, viewIndex, box, actor.room);
    } else {
        for (size_t m = 0; m < view.masks.size(); ++m)
            for (const Rect& zone : view.masks[m].zones) {
                if (drawLogActive)
                    std::printf("[DRAW]     room %d object %d,%d-%d,%d vs mask %d zone %d,%d-%d,%d\n", actor.room, box.x1, box.z1,
                                box.x2, box.z2, int(m), zone.x1, zone.z1, zone.x2, zone.z2);
                if (!zoneMatches(zone, actor, box))
                    continue;
                if (drawLogActive)
                    std::printf("[DRAW]     mask %d (room %d) clipped to %d,%d-%d,%d\n", int(m), actor.room, clipLeft, clipTop,
                                clipRight, clipBottom);
                submitMaskLayerInBox(viewIndex, int(m), clipLeft, clipTop, clipRight, clipBottom);
                // One matching zone is enough; going on would submit the same mask again.
                break;
            }
        // Comes after the object's own masks, and only for an object that is itself still.
        if ((gameId == VELD2 || gameId == VELD3) && (actor.flags & stillObjectFlags) == stillObjectValue)
            drawStillObjectMasks(actor, *camera);
    }
    setScreenClip(0, 0, screenWidth - 1, screenHeight - 1);
}

// Lays the masks of other still objects over the one just drawn. The actor must be an element of
// actors, since its slot is worked out from its address.
void drawStillObjectMasks(Actor& actor, const FloorCamera& camera) {
    const int own = int(&actor - actors);
    if (own < 0 || own >= kActorSlots)
        return;
    // Looks at higher slots only, so a pair of still objects is handled from the lower slot's
    // side.
    for (int a = own + 1; a < kActorSlots; ++a) {
        const Actor& other = actors[a];
        // Leaves out slots without a draw position, objects that are not still, boxes ending left
        // of the picture, and objects with a lower position: from position 5, one at 6 is taken
        // and one at 4 is not.
        if (drawPositions[a] == -1 || (other.flags & stillObjectFlags) != stillObjectValue || other.screenX2 < 0 ||
            drawPositions[own] > drawPositions[a])
            continue;
        // The other object may stand in another room, so its masks are looked up in that room's
        // view.
        const int viewIndex = findRoomView(camera, other.room);
        if (viewIndex < 0)
            continue;
        const RoomView& view = camera.roomViews[size_t(viewIndex)];
        for (size_t m = 0; m < view.masks.size(); ++m) {
            // The zones are tested against the other object, while the box given to the back end
            // is the drawn one's.
            if (!objectInMaskZones(other, view.masks[m]))
                continue;
            if (drawLogActive)
                std::printf("[DRAW]     mask %d (room %d) of still object %d clipped to %d,%d-%d,%d\n", int(m), other.room, a,
                            lastDrawnBox[0], lastDrawnBox[1], lastDrawnBox[2], lastDrawnBox[3]);
            // The stencil value in force is the drawn object's: these masks cover only it.
            submitMaskLayerInBox(viewIndex, int(m), lastDrawnBox[0], lastDrawnBox[1], lastDrawnBox[2], lastDrawnBox[3]);
        }
    }
}
