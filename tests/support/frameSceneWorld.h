// A small world for frame drawing, written by the kit's writers: one room seen by one camera with a
// gradient picture, three cube bodies standing in it and two masks whose zones hold the first two.
// Header only: the programs that use it link the engine.
#pragma once
#include "render/cameraAnimations.h"
#include "render/render.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/world.h"

#include "support/bodyAnimationWriter.h"
#include "support/dataFolder.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"
#include "support/worldDataWriter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

// A cube of side 2 x half about its centre, six flat faces from colour base up.
inline FixtureBody flatCube(int16_t half, uint8_t base) {
    FixtureBody body;
    const int16_t h = half;
    body.box = {int16_t(-h), h, int16_t(-h), h, int16_t(-h), h};
    body.points = {{int16_t(-h), int16_t(-h), int16_t(-h)},
                   {h, int16_t(-h), int16_t(-h)},
                   {h, int16_t(-h), h},
                   {int16_t(-h), int16_t(-h), h},
                   {int16_t(-h), h, int16_t(-h)},
                   {h, h, int16_t(-h)},
                   {h, h, h},
                   {int16_t(-h), h, h}};
    const std::vector<std::vector<uint16_t>> faces = {{3, 2, 1, 0}, {5, 6, 7, 4}, {1, 5, 4, 0},
                                                      {0, 4, 7, 3}, {2, 6, 5, 1}, {3, 7, 6, 2}};
    for (size_t f = 0; f < faces.size(); ++f)
        body.primitives.push_back({1, 0, uint8_t(base + f), 0, faces[f], {}});
    return body;
}

// A mask entry of one room view: each mask a filled rectangle (x2, y2 inclusive).
struct MaskRect {
    int x1, y1, x2, y2;
};
inline std::vector<uint8_t> maskEntry(const std::vector<MaskRect>& masks) {
    std::vector<uint8_t> out;
    auto put16 = [&out](int v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto put32 = [&out](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out[at + size_t(b)] = uint8_t(v >> (8 * b));
    };
    out.resize(4 + 4 * masks.size());
    put32(0, 4); // one room view, its block at 4
    for (size_t m = 0; m < masks.size(); ++m) {
        put32(4 + 4 * m, uint32_t(out.size() - 4)); // from the view's block
        const MaskRect& r = masks[m];
        put16(r.x1), put16(r.y1), put16(r.x2), put16(r.y2), put16(1), put16(r.y2 - r.y1 + 1);
        for (int y = r.y1; y <= r.y2; ++y)
            put16(1), out.push_back(0), out.push_back(uint8_t(r.x2 - r.x1 + 1));
    }
    return out;
}

// Where the three actors stand (room units) and their boxes about that point.
struct ScenePlacement {
    int slot, body, x, y, z, half;
};
inline const ScenePlacement scenePlacements[] = {
    {0, 0, -300, 0, 0, 200},  // left, behind the first mask's zone
    {1, 1, 300, 0, 300, 200}, // right and farther, behind the second mask's zone
    {2, 2, 0, 60, -600, 80},  // small and near, in no mask's zone
};

// Everything the frames read, reset around each test.
class SceneWorld {
public:
    void build() {
        resetFileLayerForTests();
        gameId = PIMB;
        CVars.assign(size_t(cvarCountForGame(PIMB)), 0);
        cvarIdTable = cvarIdTableForGame(PIMB);
        gameTimer = 1000;
        for (Actor& a : actors)
            a = Actor{};
        clearCameraAnimations();

        WorldDataSpec spec;
        spec.game = PIMB;
        FixtureFloor floor;
        FixtureRoom room;
        room.cameras = {0};
        floor.rooms = {room};
        FixtureCamera camera;
        camera.values = {0, 0, 0, 0, 0, 0, 2000, 300, 300};
        FixtureView view;
        view.room = 0;
        view.masks = {{{-60, -30, 0, 30}}, {{0, 0, 60, 90}}}; // tens of room units: x1, z1, x2, z2
        camera.views = {view};
        floor.cameras = {camera};
        spec.floors = {floor};
        writeWorldData(spec, folder.path().string());
        captureLog([] { loadFloor(0); });
        ChangeSalle(0);
        currentCamera = 0;
        const FloorCamera& seen = *roomCameras[0];
        orientCamera(seen.alpha, seen.beta, seen.gamma);
        placeCamera(seen.x * 10, -seen.y * 10, -seen.z * 10);
        setProjectionParameters(160, 100, seen.distance, seen.focalX, seen.focalY);
        buildCameraRoomList();

        PakWriter bodies;
        bodies.addStored(bodyEntryBytes(flatCube(200, 0x30)));
        bodies.addStored(bodyEntryBytes(flatCube(200, 0x60)));
        bodies.addStored(bodyEntryBytes(flatCube(80, 0xA0)));
        folder.writePak("LISTBODY", bodies);
        listBody = createHqrCache("LISTBODY", 37000);
        PakWriter masks;
        masks.addStored(maskEntry({{60, 110, 110, 150}, {180, 60, 260, 100}}));
        folder.writePak("MASK00", masks);

        for (const ScenePlacement& p : scenePlacements) {
            Actor& a = actors[p.slot];
            a.worldObjectIndex = int16_t(p.slot);
            a.body = int16_t(p.body);
            a.room = 0;
            a.roomX = a.worldX = int16_t(p.x), a.roomY = a.worldY = int16_t(p.y), a.roomZ = a.worldZ = int16_t(p.z);
            a.zv = ZV{p.x - p.half, p.x + p.half, p.y - p.half, p.y + p.half, p.z - p.half, p.z + p.half};
        }
        setList({0, 1, 2});

        allocatePictureBuffers();
        // A gradient: sixteen bands of palette entries 0x10 to 0x1F from the top, every fourth
        // column one entry further.
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                cameraPictureBuffer[y * screenWidth + x] = uint8_t(0x10 + (y * 16 / screenHeight + x / 80) % 16);
        std::memcpy(backgroundBuffer, cameraPictureBuffer, screenBytes);
        newCameraPicture = true;
        redrawMode = 1;
    }
    void setList(std::initializer_list<int32_t> slots) {
        std::copy(slots.begin(), slots.end(), visibleActors);
        visibleActorCount = int32_t(slots.size());
    }
    // The game loop's order of calls before a frame (the list is already built).
    void drawFrame() {
        sortDrawList();
        updateCameraAnimations();
        drawScene(redrawMode);
    }
    void tearDown() {
        clearCameraAnimations();
        cameraSpriteAnimation.reset();
        listBody.reset();
        floorCameras.clear();
        roomCameras.clear();
        roomCameraZones.clear();
        rooms.clear();
        for (Actor& a : actors)
            a = Actor{};
        visibleActorCount = 0;
        currentCamera = -1;
        roomDarkness = 0;
        lightChanged = 0;
        options.logDrawOrder = false;
        newCameraPicture = false;
        redrawMode = 0;
        gameId = VELD1;
        resetFileLayerForTests();
    }
    DataFolder folder;
};
