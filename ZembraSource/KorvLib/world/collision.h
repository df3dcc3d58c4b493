// Box tests, the hard-box slide rule, the actor-to-actor tests, the scene-zone step and the
// rotations that boxes are turned with.
#pragma once
#include <cstdint>

#include "world/room.h"
#include "world/zv.h"

extern int16_t moveX, moveZ; // the horizontal move of the step being applied
constexpr int kMaxHardBoxHits = 10;
extern const RoomBox* hardBoxHits[kMaxHardBoxHits];
// Per slot: (world object, zone parameter) of the last stage-life zone applied (games 2 and 3).
extern int32_t stageZoneMemory[50][2];
extern int32_t rotatedX, rotatedY, rotatedZ;

// Overlap on all three axes, bounds excluded.
bool zvOverlap(const ZV& a, const ZV& b);
// Overlap on all three axes, bounds included.
bool zvTouch(const ZV& a, const ZV& b);
int64_t zvOverlapArea(const ZV& a, const ZV& b);
void moveZv(ZV& zv, int dx, int dy, int dz);
int zvHitsRoomHardBox(const ZV& zv, int room);
int findActorCollisions(int slot, const ZV& zv);
int findOverlappingActor(int slot);
const RoomBox* findSceneZoneAt(int x, int y, int z, int room);
void resolveHardBoxCollision(const ZV& from, const ZV& to, const ZV& box);
// The scene-zone step of the current actor.
void checkStageZones();

void rotateStep(int a, int b, int angle);
