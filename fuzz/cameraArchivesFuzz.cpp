// The camera archives over any data folder, for a game chosen by the first byte: the fifth game's
// Windows-edition camera tables, camera pictures (each only when its entry can be read: a missing
// picture ends the program by design; one of an unknown method keeps the previous picture), the
// run-length masks of both layouts (without the back end's textures, which do not read the files),
// and the camera's 2D animations with their 640 x 400 forms.
#include "fuzzFolder.h"

#include "data/data.h"
#include "render/maskBitmap.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "world/world.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    if (size < 1)
        return 0;
    gameId = GameId(data[0] % 5);
    dataFolderPath = fuzzFolder::write(data + 1, size - 1).string() + "/";
    forgetWindowsEditionCameras();
    CVars.assign(size_t(cvarCountForGame(gameId)), 0);
    cvarIdTable = cvarIdTableForGame(gameId);
    currentFloor = 0;
    currentRoom = 0;
    floorCameras.assign(2, FloorCamera{});
    for (FloorCamera& camera : floorCameras) {
        camera.roomViews.resize(2);
        camera.roomViews[0].masks.resize(11); // one past the ten a view can hold
        camera.roomViews[1].masks.resize(2);
    }
    allocatePictureBuffers();
    getCameraCount("CAMERA00");
    hasWindowsEditionCameras();
    for (int camera = 0; camera < 2; ++camera) {
        if (uint8_t* picture = loadPak("CAMERA00", mapCameraEntry("CAMERA00", camera))) {
            std::free(picture);
            loadCameraPicture(camera);
        }
        if (camera == 0) { // the mask decoder has its own target; one camera's masks suffice here
            readCameraMaskBitmaps(camera);
            isMaskPixelSet(1, 3, 100, 100);
        }
        loadCameraAnimations(camera);
        startCameraAnimation(0);
    }
    clearCameraAnimations();
    floorCameras.clear();
    maskBitmaps.clear();
    resetRenderBackendForTests();
    return 0;
}
