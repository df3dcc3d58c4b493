// World and scripts: what the world subsystem offers the others.
#pragma once
#include "world/actor.h"
#include "world/collision.h"
#include "world/collisionBoxes.h"
#include "world/floor.h"
#include "world/gameData.h"
#include "world/gameState.h"
#include "world/inventory.h"
#include "world/objectPlacement.h"
#include "world/sinTable.h"
#include "world/worldObject.h"
#include "world/zv.h"

// Game data: loadGameData (objects, VARS, DEFINES, caches; before every new game and load), then
// resetGameState (inventories, action, light, camera target, sounds stopped).
// Floors: loadFloor (rooms, cameras, lights) before play, then ChangeSalle to enter a room;
// getRoomData gives the first games' room records in place; isInCameraZone tests a box's centre.
// Actors: copyObjectToActor / removeActor make and free slots; updateActorsInRoom picks the active
// objects each frame; buildVisibleActorList fills the draw list.
// Collision: zvOverlap and friends, resolveHardBoxCollision (the slide rule), checkStageZones (the
// scene-zone step of the current actor), the rotations of boxes and steps.
// Placement: PutAt, Drop, Throw, takeObject, deleteObject move objects between world and inventory.
// Collision boxes: getNormalZv, getMaxZv, getCarreZv, getRotZv, getDefaultZv, computeRealZv, getHardClip.

// Scripts (world/life): processLife runs an actor's life script once per pass (the caller sets
// currentActor first); processFoundLife runs a world object's found life, with or without actor;
// clearFoundLifeTimers forgets found-life chronos when a save is loaded; evalVar reads one
// expression at lifeCursor; getLifeOpcodeName names a canonical opcode for logs and dumps.
#include "world/life/lifeCursor.h"
#include "world/life/lifeExpressions.h"
#include "world/life/lifeInterpreter.h"
#include "world/life/lifeOpcodes.h"
#include "world/life/nativeLifeScripts.h"

// Game thread: runs the options window's own loop of frames, with the game clock frozen (stand-in
// in optionsLoopStandIn.cpp until the options window is built).
void openOptionsWindow();

// Stand-ins until the code that replaces them is built; each is in a ...StandIn.cpp of its own.
struct Animation;
struct Body;
// Game loop (gameLoopStandIn.cpp): this pass's copies of the direction input and the action
// button; what the second game's throttled script of an actor slot sees of its animation events,
// and the reset of a slot's throttle records; the camera set-up, which switches to newCamera in the
// current room and rebuilds the camera's room list.
extern uint8_t frameJoyD;
extern uint8_t frameClick;
int32_t getThrottledAnim(int slot);
bool getThrottledEndAnim(int slot);
bool getThrottledEndFrame(int slot);
void resetLifeThrottleEvents(int slot, bool newActor);
void setupCamera();
// Animation engine (animationEngineStandIn.cpp): sets a body to a frame of an animation.
int32_t setAnimFrame(int frame, Animation* animation, Body* body);
// Pose snapshots (poseSnapshotsStandIn.cpp), start of a game: makes the list of pose snapshots
// exactly `count` entries long.
void resizePoseSnapshots(int count);
// Pursuit ways (pursuitWaysStandIn.cpp): loads the way map of a floor of the fifth game.
void loadPursuitWays(int floor);
// Native scripts (life/initNativeLifeScriptsStandIn.cpp): rebuilds the registry after a game-data load.
void initNativeLifeScripts();
