// The first game's polygon masks over damaged camera records: the first byte gives the number of
// room views, then one 16-bit mask-block offset per view, then the camera record itself. The masks
// are rasterised from the record (the back end's textures over them are left out: they do not read
// the record) and their zones tested for an object of each view, as frame drawing does.
#include "data/data.h"
#include "data/gameDetection.h"
#include "render/maskBitmap.h"
#include "render/polygonMasks.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "world/world.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 1)
        return 0;
    const int views = data[0] % 6;
    size_t at = 1;
    FloorCamera camera;
    for (int v = 0; v < views && at + 2 <= size; ++v, at += 2) {
        RoomView view;
        view.room = int16_t(v);
        view.maskOffset = uint16_t(data[at] | data[at + 1] << 8);
        camera.roomViews.push_back(view);
    }
    const size_t recordSize = size - at;
    // The record alone in its own allocation, so that any read past it is caught.
    uint8_t* record = static_cast<uint8_t*>(std::malloc(recordSize ? recordSize : 1));
    if (recordSize)
        std::memcpy(record, data + at, recordSize);

    gameId = VELD1;
    floorCameraData = record;
    floorCameraDataSize = int32_t(recordSize);
    roomCameraRawData = {record};
    roomCameras = {&camera};
    currentCamera = 0;
    std::vector<uint16_t> offsets;
    for (const RoomView& view : camera.roomViews)
        offsets.push_back(view.maskOffset);
    buildCameraMasksFrom(record, record + recordSize, offsets.data(), int(offsets.size()), 0);
    for (const RoomView& view : camera.roomViews) {
        Actor actor;
        actor.room = view.room;
        actor.zv = ZV{-30000, 30000, 0, 0, -30000, 30000};
        lastDrawnBox[0] = 10, lastDrawnBox[1] = 10, lastDrawnBox[2] = 300, lastDrawnBox[3] = 190;
        drawObjectMasks(actor);
    }
    roomCameras.clear();
    roomCameraRawData.clear();
    floorCameraData = nullptr;
    floorCameraDataSize = 0;
    currentCamera = -1;
    maskBitmaps.clear();
    resetRenderBackendForTests();
    std::free(record);
    return 0;
}
