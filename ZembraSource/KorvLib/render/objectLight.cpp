// The light of a room view that shades the corners of the fifth game's polygons.
#include "render/bodyPrimitives.h"

#include "render/render.h"

#include "world/world.h"

bool lightActive = false;
int32_t lightFactors[3] = {};
int32_t lightOrigin[3] = {};

namespace {

// A light point relative to the camera, turned into camera space and kept as 16-bit values.
void toCameraSpace(const int16_t* light, int dx, int dy, int dz, int32_t* out) {
    const CameraView camera = getCameraView();
    float x = float(light[0] + dx - camera.x), y = float(light[1] + dy - camera.y), z = float(light[2] + dz - camera.z);
    rotateByCamera(&x, &y, &z);
    out[0] = int16_t(int32_t(x)), out[1] = int16_t(int32_t(y)), out[2] = int16_t(int32_t(z));
}

} // namespace

void setObjectLight(int room, int dx, int dy, int dz) {
    lightActive = false;
    if (currentCamera < 0 || size_t(currentCamera) >= roomCameras.size() || !roomCameras[size_t(currentCamera)])
        return;
    for (const RoomView& view : roomCameras[size_t(currentCamera)]->roomViews) {
        if (view.room != room)
            continue;
        bool dark = true;
        for (int16_t v : view.light)
            dark = dark && v == 0;
        if (dark)
            return;
        toCameraSpace(&view.light[0], dx, dy, dz, lightFactors);
        toCameraSpace(&view.light[3], dx, dy, dz, lightOrigin);
        lightActive = true;
        return;
    }
}
