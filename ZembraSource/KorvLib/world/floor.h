// The current floor: its rooms and cameras, the current room and camera, and room changes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/floorCamera.h"
#include "world/room.h"
#include "world/world.h"

// The two entries of the floor's ETAGE archive (games 0 to 3), kept whole; null and 0 otherwise.
extern uint8_t* floorData;
extern int32_t floorDataSize;


// The cameras of the current room, in the room's order, and each one's view of the current room.
extern int32_t roomCameraCount;
extern std::vector<RoomView*> roomCameraZones;
// Games 0 to 2 with ETAGE data: the current room's record and its cameras' records, in place.
extern const uint8_t* currentRoomData;

// Floor and room changes asked for by the scripts, carried out by the game loop.
extern int32_t changeFloorRequested, newFloor;
extern int32_t changeRoomRequested, newRoom;

// The rooms and cameras of the current floor from the two entries of its ETAGE archive (malloc'd
// buffers that the floor keeps).
void readEtageFloor(uint8_t* roomEntry, int32_t roomSize, uint8_t* cameraEntry, int32_t cameraSize);
int getRoomCount();
// The room's record inside floorData; null without ETAGE data or for a room outside it.
const uint8_t* getRoomData(int room);
// 1 when the centre of the box (tens of room units) lies in one of the view's zone polygons.
int32_t isInCameraZone(int x1, int x2, int z1, int z2, const RoomView* roomView);

// Record readers of the floor files; each reads only within the given bytes. A record too short
// for what it announces gives false, with what could be read left in the output.
bool parseRoomRecord(const uint8_t* data, size_t size, Room& room);
bool parseCameraRecord(const uint8_t* data, size_t size, int game, FloorCamera& camera);
// Rooms and cameras counted from the offset tables of the ETAGE entries.
int countEtageRooms(const uint8_t* data, size_t size);
int countEtageCameras(const uint8_t* data, size_t size);
// Six lights per view from a fifth-game light file; rows not wholly in the file stay zero.
void applyViewLights(const uint8_t* data, size_t size, FloorCamera& camera);
