// Loading a floor's rooms and cameras, entering a room, and the camera-zone test.
#include "world/floor.h"

#include "audio/audio.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"
#include "render/render.h"
#include "world/actor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/world.h"
#include "world/collisionBoxes.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

#include <cstdio>
#include <cstdlib>

// Raw ETAGE entries, owned here and released with free. They are null for a floor read from
// separate archives, and the code tests for that to choose where to read from.
uint8_t* floorData = nullptr;
int32_t floorDataSize = 0;
uint8_t* floorCameraData = nullptr;
int32_t floorCameraDataSize = 0;

std::vector<Room> rooms;
// roomCameras and roomCameraZones point into this list, so it must not be resized while they are
// in use.
std::vector<FloorCamera> floorCameras;

int16_t currentFloor = 0;
int16_t currentRoom = 0;
// An index into roomCameras, not a floor camera number; -1 means no camera has been set up since
// the floor was loaded.
int16_t currentCamera = -1;
int32_t newCamera = 0;
int32_t needCameraRefresh = 0;

int32_t roomCameraCount = 0;
std::vector<FloorCamera*> roomCameras;
// Runs parallel to roomCameras, with null where the camera has no view of the current room.
std::vector<RoomView*> roomCameraZones;
const uint8_t* currentRoomData = nullptr;
// Filled only for games up to VELD2 whose cameras come from an ETAGE entry; otherwise it stays
// empty.
std::vector<const uint8_t*> roomCameraRawData;

int32_t changeFloorRequested = 0, newFloor = 0;
int32_t changeRoomRequested = 0, newRoom = 0;

namespace {

// The pattern must take exactly one int, as in ETAGE%02d with 3 giving ETAGE03. Names longer than
// 31 characters are cut.
std::string archiveName(const char* pattern, int floor) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, floor);
    return name;
}

bool archiveExists(const std::string& name) { return dataFileExists((name + ".PAK").c_str()); }

// Offset of record n in an ETAGE entry's table; 0 when the table does not hold it.
uint32_t etageOffset(const uint8_t* data, int32_t size, int n) {
    EntryReader in(data, size_t(size));
    const uint32_t offset = in.u32At(size_t(n) * 4);
    return in.failed ? 0 : offset;
}

// Game 3 counts its cameras in CAMERA%02d, the others in CAMSAL%02d.
int countArchiveCameras(int floor) {
    return getPakNumFiles(archiveName(gameId == VELD3 ? "CAMERA%02d" : "CAMSAL%02d", floor).c_str());
}

// Needs floorData and currentFloor already set, since getRoomCount works from them. A room's place
// in the list is the number findRoom looks up.
void readRooms(int floor) {
    rooms.clear();
    const int count = getRoomCount();
    const std::string roomArchive = archiveName(archiveExists(archiveName("ETAGE%02d", floor)) ? "ETAGE%02d" : "SAL%02d", floor);
    for (int i = 0; i < count; ++i) {
        Room room;
        bool read = false;
        if (floorData) {
            const uint32_t offset = etageOffset(floorData, floorDataSize, i);
            read = parseRoomRecord(floorData + offset, size_t(floorDataSize) - offset, room);
        } else {
            int size = 0;
            uint8_t* entry = loadPak(roomArchive.c_str(), i, &size);
            read = entry && parseRoomRecord(entry, size_t(size), room);
            // The archive entry is only needed while it is parsed, and freeing a null pointer does
            // nothing, so both outcomes share this line.
            std::free(entry);
        }
        // A damaged record still takes its place, so the rooms after it keep their numbers.
        if (!read)
            std::printf("[MAIN] loadFloor: room %d of floor %d is damaged or missing; kept as read\n", i, floor);
        rooms.push_back(std::move(room));
    }
}

// Fills floorCameras from the loaded ETAGE entry if there is one, else from one archive entry per
// camera.
void readCameras(int floor) {
    floorCameras.clear();
    if (floorCameraData) {
        const int count = countEtageCameras(floorCameraData, size_t(floorCameraDataSize));
        floorCameras.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            const uint32_t offset = etageOffset(floorCameraData, floorCameraDataSize, i);
            // The floor keeps its camera count: a camera outside the entry stays as an empty
            // placeholder, so the rooms' camera numbers still name the cameras they mean.
            if (offset >= uint32_t(floorCameraDataSize)) {
                std::printf("[MAIN] loadFloor: camera %d of floor %d lies past the camera entry (offset %u of %d); the "
                            "cameras from it on are empty\n",
                            i, floor, offset, int(floorCameraDataSize));
                break;
            }
            if (!parseCameraRecord(floorCameraData + offset, size_t(floorCameraDataSize) - offset, gameId,
                                   floorCameras[size_t(i)]))
                std::printf("[MAIN] loadFloor: camera %d of floor %d is damaged\n", i, floor);
        }
        return;
    }
    const int count = countArchiveCameras(floor);
    const std::string own = archiveName("CAM%02d", floor);
    // The count may come from another archive than the records: a CAM archive is preferred for
    // reading, with CAMSAL as the fallback.
    const std::string cameraArchive = archiveExists(own) ? own : archiveName("CAMSAL%02d", floor);
    if (count > 0 && !archiveExists(cameraArchive)) {
        std::printf("[MAIN] loadFloor: floor %d announces %s but has no camera archive\n", floor,
                    countedWords(count, "camera", "cameras").c_str());
        return;
    }
    floorCameras.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        int size = 0;
        uint8_t* entry = loadPak(cameraArchive.c_str(), i, &size);
        if (!entry || !parseCameraRecord(entry, size_t(size), gameId, floorCameras[size_t(i)]))
            std::printf("[MAIN] loadFloor: camera %d of floor %d is damaged or missing\n", i, floor);
        std::free(entry);
    }
}

// The fifth game's lights: a Windows-edition entry of CAMERA%02d, else LGHT%02d%02d.GRD.
void readViewLights(int floor) {
    const std::string cameraArchive = archiveName("CAMERA%02d", floor);
    for (size_t c = 0; c < floorCameras.size(); ++c) {
        std::vector<uint8_t> bytes;
        WindowsEditionCamera record;
        if (findWindowsEditionCamera(cameraArchive.c_str(), int(c), record)) {
            int size = 0;
            uint8_t* data = loadPak(cameraArchive.c_str(), record.light, &size);
            if (data)
                bytes.assign(data, data + size);
            std::free(data);
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "LGHT%02d%02d.GRD", floor, int(c));
            DataFile file;
            if (file.open(name) && file.getSize() <= maxDataFileBytes) {
                // A negative size becomes 0 before it is turned into an unsigned length; the
                // second resize then trims the buffer to the bytes really read.
                bytes.resize(size_t(std::max<int64_t>(file.getSize(), 0)));
                bytes.resize(file.read(bytes.data(), bytes.size()));
            }
        }
        // Called even when nothing was found, with a length of 0, so the camera still passes
        // through the same step.
        applyViewLights(bytes.data(), bytes.size(), floorCameras[c]);
    }
}

// Must run before floorCameras or the raw entries are replaced, because these lists point into
// them.
void forgetRoomPointers() {
    roomCameraCount = 0;
    roomCameras.clear();
    roomCameraZones.clear();
    roomCameraRawData.clear();
    currentRoomData = nullptr;
}

} // namespace

bool floorExists(int floor) {
    return archiveExists(archiveName("ETAGE%02d", floor)) || archiveExists(archiveName("SAL%02d", floor));
}

// The pointer holds only until readRooms rebuilds the list. Callers rely on null for numbers
// outside the floor, including negative ones.
Room* findRoom(int room) { return room >= 0 && room < int(rooms.size()) ? &rooms[size_t(room)] : nullptr; }

int countFloorRoomEntries(int floor) {
    const std::string etageArchive = archiveName("ETAGE%02d", floor);
    // The first four games' ETAGE floors keep all their rooms in one entry: its table counts them
    // (as loadFloor reads it), without the floor being loaded.
    if (gameId != ORVANE && archiveExists(etageArchive)) {
        int size = 0;
        uint8_t* entry = loadPak(etageArchive.c_str(), 0, &size);
        const int count = entry ? countEtageRooms(entry, size_t(size)) : 0;
        std::free(entry);
        return count;
    }
    // Here the archive's own entry count is the number of rooms. If the ETAGE archive gives no
    // entries, the SAL archive is counted instead.
    const int etage = getPakNumFiles(etageArchive.c_str());
    return etage > 0 ? etage : getPakNumFiles(archiveName("SAL%02d", floor).c_str());
}

int getRoomCount() {
    if (floorData)
        return countEtageRooms(floorData, size_t(floorDataSize));
    return countFloorRoomEntries(currentFloor);
}

// Points into floorData rather than at a copy, so it dies with the floor. Floors read from
// separate archives have no such block and give null.
const uint8_t* getRoomData(int room) {
    if (!floorData || room < 0 || room >= countEtageRooms(floorData, size_t(floorDataSize)))
        return nullptr;
    return floorData + etageOffset(floorData, floorDataSize, room);
}

// Replaces the whole floor: pointers into the old data are dropped first, then the data is freed
// and the new rooms and cameras are read. It leaves changeRoomRequested set and enters no room
// itself; ChangeSalle does that.
void loadFloor(int floor) {
    stopLoopingSamples();
    stopShake();
    forgetRoomPointers();
    std::free(floorCameraData);
    std::free(floorData);
    floorCameraData = floorData = nullptr;
    floorCameraDataSize = floorDataSize = 0;
    if (listBody)
        listBody->clearBodies();
    if (listAnim)
        listAnim->clearAnimations();
    // Set before reading starts, because the room count and readEtageFloor work from currentFloor.
    currentFloor = int16_t(floor);

    const std::string etage = archiveName("ETAGE%02d", floor);
    if (gameId != ORVANE && archiveExists(etage)) {
        int roomSize = 0, cameraSize = 0;
        // Entry 0 holds the rooms and entry 1 the cameras. Both buffers pass to readEtageFloor, so
        // they are not freed here.
        uint8_t* roomEntry = loadPakOrExit(etage.c_str(), 0, &roomSize);
        uint8_t* cameraEntry = loadPakOrExit(etage.c_str(), 1, &cameraSize);
        readEtageFloor(roomEntry, roomSize, cameraEntry, cameraSize);
    } else {
        currentCamera = -1;
        changeRoomRequested = 1;
        changeFloorRequested = 0;
        readRooms(floor);
        readCameras(floor);
    }
    // Comes after the cameras are read, since the lights are applied to the entries of
    // floorCameras.
    if (gameId == ORVANE) {
        readViewLights(floor);
        loadPursuitWays(floor);
    }
}

// Takes ownership of both buffers and frees the ones held before, so it must not be given the
// current ones. A null entry counts as size 0.
void readEtageFloor(uint8_t* roomEntry, int32_t roomSize, uint8_t* cameraEntry, int32_t cameraSize) {
    forgetRoomPointers();
    std::free(floorData);
    std::free(floorCameraData);
    floorData = roomEntry;
    floorDataSize = roomEntry ? roomSize : 0;
    floorCameraData = cameraEntry;
    floorCameraDataSize = cameraEntry ? cameraSize : 0;
    currentCamera = -1;
    changeRoomRequested = 1;
    changeFloorRequested = 0;
    readRooms(currentFloor);
    readCameras(currentFloor);
}

// Enters a room of the loaded floor: rebuilds the camera lists, shifts the actors' world positions
// to the new origin and asks for a camera. The picture and view follow only when setupCamera runs.
void ChangeSalle(int room) {
    freezeGameClock();
    const Room* oldRoom = findRoom(currentRoom);
    // currentCamera indexes the cameras kept for the room (bad numbers were skipped).
    const bool hadView = oldRoom && currentCamera >= 0 && currentCamera < int(roomCameras.size());
    // Taken while currentRoom and roomCameras still describe the old room; both are overwritten
    // below.
    const int32_t oldX = hadView ? oldRoom->worldX : 0, oldY = hadView ? oldRoom->worldY : 0,
                  oldZ = hadView ? oldRoom->worldZ : 0;
    // The place within floorCameras is the floor-wide camera number, which can be compared between
    // rooms; an index into roomCameras cannot.
    const int oldCamera = hadView ? int(roomCameras[size_t(currentCamera)] - floorCameras.data()) : -1;

    // The number is checked before any of the room's data is read; a bad request is dropped so
    // that it is not tried (and logged) again every frame.
    Room* target = findRoom(room);
    if (!target) {
        std::printf("ChangeSalle: roomNumber %d out of range (size %d)\n", room, int(rooms.size()));
        changeRoomRequested = 0;
        unfreezeGameClock();
        return;
    }
    if (gameId <= VELD2) {
        currentRoomData = getRoomData(room);
        if (!currentRoomData)
            std::printf("ChangeSalle: getRoomData(%d) returned null\n", room);
    }

    currentRoom = int16_t(room);
    roomCameras.clear();
    roomCameraZones.clear();
    roomCameraRawData.clear();
    const int cameraRecords = floorCameraData ? countEtageCameras(floorCameraData, size_t(floorCameraDataSize)) : 0;
    int kept = -1;
    for (uint16_t c : target->cameras) {
        if (c >= floorCameras.size()) {
            std::printf("[MAIN] ChangeSalle: camera %d of room %d is not a camera of the floor (%s); skipped\n", int(c), room,
                        countedWords(static_cast<long long>(floorCameras.size()), "camera", "cameras").c_str());
            continue;
        }
        // Remembers where the camera in use lands in the new list, so the view need not jump. If
        // the room lists 4, 7 and 9 and the old camera was 7, kept is 1; skipped numbers do not
        // count.
        if (int(c) == oldCamera)
            kept = int(roomCameras.size());
        if (gameId <= VELD2 && floorCameraData) {
            const uint32_t offset = int(c) < cameraRecords ? etageOffset(floorCameraData, floorCameraDataSize, c) : 0;
            // A null entry is stored for an offset past the end, so the positions still match
            // those in roomCameras.
            roomCameraRawData.push_back(offset < uint32_t(floorCameraDataSize) ? floorCameraData + offset : nullptr);
        }
        FloorCamera& camera = floorCameras[c];
        RoomView* view = nullptr;
        for (RoomView& v : camera.roomViews)
            if (v.room == room) {
                view = &v;
                break;
            }
        roomCameras.push_back(&camera);
        // A null view is kept on purpose to hold the lists in step; isInCameraZone answers 0 for
        // it, so chooseCamera passes over that camera.
        roomCameraZones.push_back(view);
    }
    roomCameraCount = int32_t(roomCameras.size());

    // Right after loadFloor there is no old view, so nothing is shifted: the former origin would
    // belong to another floor.
    if (hadView) {
        for (int slot = 0; slot < kActorSlots; ++slot) {
            Actor& actor = actors[slot];
            if (actor.worldObjectIndex == -1)
                continue;
            // The camera target's room position is taken as already being in the new room's
            // coordinates, so it is copied instead of shifted.
            if (slot == cameraTargetActor) {
                actor.worldX = actor.roomX;
                actor.worldY = actor.roomY;
                actor.worldZ = actor.roomZ;
                continue;
            }
            // Same rule as moveZvToRoom: for an origin going from 100 to 130, a worldX of 500
            // becomes 200, while on z the 300 would be added.
            actor.worldX = int16_t(actor.worldX - 10 * (target->worldX - oldX));
            actor.worldY = int16_t(actor.worldY + 10 * (target->worldY - oldY));
            actor.worldZ = int16_t(actor.worldZ + 10 * (target->worldZ - oldZ));
        }
    }
    // currentCamera keeps its old index until setupCamera replaces it with this one.
    newCamera = kept >= 0 ? kept : 0;
    needCameraRefresh = 1;
    changeRoomRequested = 0;
    unfreezeGameClock();
}

// Tests the centre of the box against the view's polygons. The point is inside when edges are
// found on both sides of it along x, within a reach of about 10000. The bounds must be in the
// polygons' units, which is why showsActor divides by 10.
int32_t isInCameraZone(int x1, int x2, int z1, int z2, const RoomView* roomView) {
    if (!roomView)
        return 0;
    const int64_t cx = (int64_t(x1) + x2) / 2, cz = (int64_t(z1) + z2) / 2;
    // The games did this in 32-bit registers: wrap as they did.
    auto w = [](int64_t v) { return int64_t(int32_t(uint32_t(uint64_t(v)))); };
    for (const ZonePolygon& polygon : roomView->zonePolygons) {
        bool passedR = false, passedL = false;
        // Only neighbouring points form edges, so the closing edge is tested only if the list
        // repeats its first point at the end. Lists of fewer than two points have no edges.
        for (size_t i = 0; i + 1 < polygon.points.size(); ++i) {
            const ZonePoint a = polygon.points[i], b = polygon.points[i + 1];
            const int64_t ez = a.z - b.z, ex = a.x - b.x, fz = w(cz - a.z), fx = w(cx - a.x);
            const int64_t n = w(fx * ez - ex * fz);
            // Checks that nn/d and m/d both lie in 0..1 without dividing; a negative d flips all
            // three signs first. A zero d, as for an edge along x level with the point, never
            // counts.
            auto passes = [&](int64_t d, int64_t m, int64_t nn) {
                d = w(d);
                m = w(m);
                if (d == 0)
                    return false;
                if (d < 0) {
                    d = -d;
                    nn = -nn;
                    m = -m;
                }
                return nn >= 0 && m >= 0 && d >= nn && d >= m;
            };
            // For the point 50,50 in a square of 0..100, the edge at x 0 gives d 1000000, m 500000
            // and n 5000, which passes here; the edge at x 100 passes the next line instead.
            passedR = passes(10000 * ez - ex * fz, -10000 * fz, n) || passedR;
            passedL = passes(-(10000 * ez + ex * fz), 10000 * fz, n) || passedL;
        }
        // Both sides must be found within the same polygon; one matching polygon is enough.
        if (passedR && passedL)
            return 1;
    }
    return 0;
}
