/*
 * Keeps the camera's angles, position and projection in globals, rotates points by those angles in
 * fixed-point arithmetic, and answers which rooms the camera sees. The setters fill the globals,
 * getCameraView copies position and projection out, and rotateByCamera uses the angles last given
 * to orientCamera. The room list is separate state: it is built from the current room and camera
 * and goes stale when either changes until it is built again.
 */
#include "render/cameras.h"
#include "render/render.h"

#include "world/world.h"

#include <vector>

CameraAngles cameraAngles;
CameraPosition cameraPosition;
ProjectionParameters projectionParameters;
uint8_t cameraRoomList[cameraRoomListSize] = {255};

namespace {

void appendRoom(int room, int& length) {
    if (length >= cameraRoomListSize - 1)
        return; // full: the last byte keeps the end mark
    // Stored rooms read back as signed bytes, so a room of 128 or more is never seen again.
    for (int i = 0; i < length; ++i)
        if (int8_t(cameraRoomList[i]) == room)
            return;
    cameraRoomList[length++] = uint8_t(room & 0xFF);
    // The end mark moves along with each append, so the list can be read at any moment.
    cameraRoomList[length] = 255;
}

} // namespace

int32_t cameraSine(int angle) { return sinOf(angle); }
int32_t cameraCosine(int angle) { return cosOf(angle); }

void orientCamera(int alpha, int beta, int gamma) {
    const int angles[3] = {alpha & 1023, beta & 1023, gamma & 1023};
    cameraAngles.alpha = angles[0];
    cameraAngles.beta = angles[1];
    cameraAngles.gamma = angles[2];
    for (int k = 0; k < 3; ++k) {
        // The mask brings negative angles into range, -256 becoming 768, and turns a full 1024
        // into 0. A zero angle leaves its old sine and cosine in place, so readers must test on[k]
        // first.
        cameraAngles.on[k] = angles[k] != 0;
        if (cameraAngles.on[k]) {
            cameraAngles.sine[k] = cameraSine(angles[k]);
            cameraAngles.cosine[k] = cameraCosine(angles[k]);
        }
    }
}

void placeCamera(int x, int y, int z) { cameraPosition = {x, y, z}; }

void setProjectionParameters(int centreX, int centreY, int distance, int focalX, int focalY) {
    projectionParameters = {centreX, centreY, distance, focalX, focalY};
}

CameraView getCameraView() {
    const ProjectionParameters& p = projectionParameters;
    return {cameraPosition.x, cameraPosition.y, cameraPosition.z, p.centreX, p.centreY, p.distance, p.focalX, p.focalY};
}

// Turns in the fixed order beta, alpha, gamma, each on the result of the one before. Fractions of
// the input are dropped, and doubling after the division makes turned coordinates even: 1000 times
// a sine of 32767 gives 499, then 998.
void rotateByCamera(float* x, float* y, float* z) {
    int64_t px = int64_t(*x), py = int64_t(*y), pz = int64_t(*z);
    // (a c - b s) / 65536 x 2, the division truncating toward zero as the games' did.
    const auto turn = [](int64_t a, int64_t cosine, int64_t b, int64_t sine) { return (a * cosine - b * sine) / 65536 * 2; };
    const CameraAngles& c = cameraAngles;
    if (c.on[1]) {
        const int64_t nx = turn(px, c.cosine[1], pz, c.sine[1]);
        pz = (px * c.sine[1] + pz * c.cosine[1]) / 65536 * 2;
        px = nx;
    }
    if (c.on[0]) {
        const int64_t ny = turn(py, c.cosine[0], pz, c.sine[0]);
        pz = (pz * c.cosine[0] + py * c.sine[0]) / 65536 * 2;
        py = ny;
    }
    if (c.on[2]) {
        const int64_t nx = turn(px, c.cosine[2], py, c.sine[2]);
        py = (py * c.cosine[2] + px * c.sine[2]) / 65536 * 2;
        px = nx;
    }
    *x = float(px);
    *y = float(py);
    *z = float(pz);
}

// Linked rooms go in first, so when there are more than 29 rooms it is the later view rooms that
// are lost. A null list is skipped.
void buildCameraRoomListFrom(const int* linkedRooms, int linkedCount, const int* viewRooms, int viewCount) {
    int length = 0;
    cameraRoomList[0] = 255;
    for (int i = 0; linkedRooms && i < linkedCount; ++i)
        appendRoom(linkedRooms[i], length);
    for (int i = 0; viewRooms && i < viewCount; ++i)
        appendRoom(viewRooms[i], length);
}

// The current room is not added by itself; it is listed only if a link or a view names it.
void buildCameraRoomList() {
    std::vector<int> linked, seen;
    if (const Room* room = findRoom(currentRoom))
        for (const RoomBox& zone : room->sceneZones)
            if (zone.type == kZoneRoomLink)
                linked.push_back(int(zone.parameter));
    if (currentCamera >= 0 && currentCamera < int(roomCameras.size()) && roomCameras[size_t(currentCamera)])
        for (const RoomView& view : roomCameras[size_t(currentCamera)]->roomViews)
            seen.push_back(view.room);
    buildCameraRoomListFrom(linked.data(), int(linked.size()), seen.data(), int(seen.size()));
}

int isRoomInCameraView(int room) {
    for (int i = 0; i < cameraRoomListSize; ++i) {
        const int stored = int8_t(cameraRoomList[i]);
        if (stored == -1)
            return 0;
        if (stored == room)
            return 1;
    }
    return 0;
}

// Sets the camera at the given distance from the target by turning the offset (0, 0, -distance)
// through alpha and beta, each plus a half turn. With both 0, distance 1000 and a half-turn cosine
// of -32767, g goes from -1000 to 999 and then to -999, the shift rounding down. The camera itself
// is oriented by the angles without the half turn.
void placeCameraAroundTarget(int x, int y, int z, int alpha, int beta, int gamma, int distance) {
    const int d = -distance;
    int h = 0, g = d, l = 0;
    const int a = alpha + 512;
    if (a != 0) {
        h = int((int64_t(cameraSine(a)) * d * 2) >> 16);
        g = int((int64_t(cameraCosine(a)) * d * 2) >> 16);
    }
    const int b = beta + 512;
    if (b != 0) {
        l = int((int64_t(cameraSine(b)) * g * 2) >> 16);
        g = int((int64_t(cameraCosine(b)) * g * 2) >> 16);
    }
    placeCamera(x + l, y - h, z + g);
    orientCamera(alpha, beta, gamma);
}
