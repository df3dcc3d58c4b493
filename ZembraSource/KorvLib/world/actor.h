// The 50 actors: the active forms of the world objects in and around the current room.
#pragma once
#include <cstdint>

#include "world/zv.h"
#include "world/collisionBoxes.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/objectPlacement.h"

// A value moving from start to end over duration ticks (0 = idle), from startTick on.
struct Interpolation {
    uint16_t start = 0;
    int16_t end = 0;
    int16_t duration = 0;
    int32_t startTick = 0;
};

// Actor flag bits.
enum ActorFlag : uint16_t {
    kActorAnimated = 0x0001,
    kActorStaysAnimated = 0x0004,
    kActorDrawn = 0x0008,
    kActorTestCol = 0x0020, // kept in the world object's flags
    kActorSceneZones = 0x0040,
    kActorPlaced = 0x0080,
    kActorHybrid = 0x0200,
};

struct Actor {
    int16_t worldObjectIndex = -1; // -1 free, -2 special object
    int16_t body = -1;
    uint16_t flags = 0;
    int16_t testCol = 0;
    ZV zv;
    int16_t screenX1 = 0, screenY1 = 0, screenX2 = 0, screenY2 = 0;
    int16_t roomX = 0, roomY = 0, roomZ = 0;    // in the actor's own room
    int16_t worldX = 0, worldY = 0, worldZ = 0; // in the current room
    int16_t alpha = 0, beta = 0, gamma = 0;
    int16_t floor = 0;
    int16_t room = 0;
    int16_t lifeMode = 0;
    int16_t life = -1;
    int32_t chrono = 0;
    int32_t roomChrono = 0;
    int16_t anim = -1;
    int16_t animType = 0; // bit 1: cannot be interrupted
    int16_t animInfo = -1;
    int16_t nextAnim = -1, nextAnimType = 0, nextAnimInfo = -1;
    int16_t frame = 0; // special objects: handle of their block in specialObjectCache
    int16_t frameCount = 0;
    int16_t endFrame = 0;
    int16_t endAnim = 0;
    int32_t hybridStartTick = 0;
    int16_t trackMode = 0;
    int16_t trackNumber = -1;
    int16_t mark = -1;
    int16_t trackPosition = 0;
    int16_t stepX = 0, stepY = 0, stepZ = 0;
    int16_t stepCorrectionX = 0, stepCorrectionY = 0, stepCorrectionZ = 0;
    Interpolation yInterp;
    int16_t falling = 0;
    Interpolation betaInterp;
    int16_t turnState = 0;
    int16_t moveState = 0;
    Interpolation speedInterp;
    int16_t col[3] = {-1, -1, -1};
    int16_t colBy = -1;
    int16_t hardDec = -1;
    int16_t hardCol = -1;
    int16_t hit = -1;
    int16_t hitBy = -1;
    int16_t animActionType = 0;
    int16_t actionAnim = 0, actionFrame = 0;
    int16_t hitBoxSize = 0; // while a throw is prepared: the thrown world object
    int16_t hitForce = 0;
    int16_t actionParam = 0;
    int16_t actionX = 0, actionY = 0, actionZ = 0;
    int16_t hardMat = -1;
    int16_t fireModel = -1;
    int16_t fireAlpha = 0;
    uint8_t realZv = 0;
    int16_t wayLegCount = 0;
    int16_t wayGoalX = 0, wayGoalZ = 0;
};

constexpr int kActorSlots = 50;

extern int32_t lifeActorIndex;
extern Actor* lifeActor;

// Takes the first free slot for a world object's values; -1 when all 50 are in use. The caller
// sets worldObjectIndex, life, lifeMode, testCol and the track fields.
int32_t copyObjectToActor(int body, int zvType, int zvParameter, uint16_t flags, int x, int y, int z, int floor, int room,
                          int alpha, int beta, int gamma, int anim, int frame, int animType, int animInfo);
// The active world objects of games 2 to 4 (updateActorsInRoom chooses it).
void updateActorsInRoom2();
bool isActorInCameraView(const Actor& actor);
// MOVE on the current actor.
void setTrackMode(int mode, int number);
void startInterpolation(int start, int end, int duration, Interpolation& record);
int16_t getInterpolatedAngle(Interpolation& record);
int16_t getTrackDistance(int x1, int z1, int x2, int z2);
void stopActorAnimation(int slot);
// Clears the drawn flag and hands the actor's screen rectangle to frame drawing to restore.
void releaseDrawnRect(int slot);
// The world position of a room position in another room, as the actors keep it (16-bit).
void roomToCurrentRoom(int fromRoom, int16_t x, int16_t y, int16_t z, int16_t& outX, int16_t& outY, int16_t& outZ);
// Puts an actor on a floor and room at a position in that room (its world position follows) with its angles.
void placeActorAt(Actor& a, int floor, int room, int x, int y, int z, int alpha, int beta, int gamma);
