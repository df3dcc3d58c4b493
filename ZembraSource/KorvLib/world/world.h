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

// Game thread: runs the options window's own loop of frames, with the game clock frozen.
void openOptionsWindow();
// Start of a game: makes the list of pose snapshots exactly `count` entries long.
void resizePoseSnapshots(int count);
