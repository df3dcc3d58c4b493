// The floor readers over any bytes: the two ETAGE entries (rooms, cameras) of a game chosen by the
// first byte, then entering every room and testing the camera zones; the separate room, camera
// and light records of the other layout over the same bytes.
#include "data/data.h"
#include "data/gameDetection.h"
#include "world/world.h"
#include "world/collision.h"
#include "world/collisionBoxes.h"
#include "world/floor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;
    if (size < 3)
        return 0;
    gameId = GameId(data[0] % kGameCount);
    const size_t split = 3 + (size_t(data[1] | data[2] << 8) % (size - 2));
    const size_t roomSize = split - 3, cameraSize = size - split;
    uint8_t* roomEntry = static_cast<uint8_t*>(std::malloc(roomSize ? roomSize : 1));
    uint8_t* cameraEntry = static_cast<uint8_t*>(std::malloc(cameraSize ? cameraSize : 1));
    if (roomSize)
        std::memcpy(roomEntry, data + 3, roomSize);
    if (cameraSize)
        std::memcpy(cameraEntry, data + split, cameraSize);
    for (Actor& a : actors)
        a.worldObjectIndex = -1;
    readEtageFloor(roomEntry, int32_t(roomSize), cameraEntry, int32_t(cameraSize));

    for (int room = -1; room <= int(rooms.size()) && room < 40; ++room) {
        ChangeSalle(room);
        for (int c = 0; c < roomCameraCount; ++c) {
            currentCamera = int16_t(c);
            if (roomCameraZones[size_t(c)])
                isInCameraZone(-100, 100, -100, 100, roomCameraZones[size_t(c)]);
        }
        currentActor = &actors[0];
        actors[0].room = int16_t(room);
        actors[0].zv = ZV{-50, 50, -50, 50, -50, 50};
        getHardClip();
        zvHitsRoomHardBox(actors[0].zv, room);
        findSceneZoneAt(0, 0, 0, room);
    }

    Room room;
    parseRoomRecord(data, size, room);
    FloorCamera camera;
    parseCameraRecord(data, size, gameId, camera);
    applyViewLights(data, size, camera);
    countEtageRooms(data, size);
    countEtageCameras(data, size);
    return 0;
}
