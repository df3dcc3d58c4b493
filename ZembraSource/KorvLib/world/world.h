// World and scripts: what the world subsystem offers the others. The game loop, floors, actors,
// collision, placement and the LIFE scripts (world/life) keep their other calls in their own headers.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "world/actor.h"
#include "world/floorCamera.h"
#include "world/room.h"
#include "world/sinTable.h"
#include "world/worldObject.h"
#include "world/zv.h"
#include "world/collisionBoxes.h"

struct HqrCache;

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
// The animation that a slot's once-only animation handed over to when it ended (second game).
void setLifeThrottlePendingAnim(int slot, int anim);
void setupCamera();
// Game loop (gameLoopStandIn.cpp): whether the game scene runs (no loop yet: false).
bool gameSceneActive();
// Inventory (foundObjectStandIn.cpp): offers a world object to the player (mode 0 by touch, 1 by
// a script, 2 by a found life); 0.
int32_t foundObject(int object, int mode);
// Per-game corrections (hitForceStandIn.cpp): the force that a hit deals to the target, after the
// difficulty's correction.
int adjustHitForceForDifficulty(Actor& target, int force);
// Per-game corrections (heroLifeStandIn.cpp): after the scripts set the difficulty constant, the
// hero's life points follow it (third game).
void adjustHeroLifeForDifficulty();
// LIFE opcodes the native scripts share: PUT (the object's position, room, floor and angles set,
// out of the inventory, marked placed) and DROP (dropped by or put at the reference object).
void putObject(int16_t x, int16_t y, int16_t z, int16_t room, int16_t floor, int16_t alpha, int16_t beta, int16_t gamma,
               int32_t object);
void dropObject(int32_t object, int32_t reference);
// Native scripts (life/nativeLifeScripts.cpp): rebuilds the registry after a game-data load.
void initNativeLifeScripts();
// The translated scripts (generated/registerGeneratedNativeLifeScriptsStandIn.cpp until the
// translator's output is built in): hands each to registerNativeLifeScriptIfSafe
// (life/nativeLifeScripts.h) with the stamp of the bytecode it was translated from.
void registerGeneratedNativeLifeScripts();
// Inventory screen (inventoryScreenStandIn.cpp): the player's inventory, opened by a script.
void runInventory();
// Per-game corrections (scaleHitForceStandIn.cpp): the force of a script's HIT or FIRE, by the
// difficulty in the fifth game.
int scaleHitForce(int force);
// Per-game corrections: the beta an actor is drawn with, and with which DO_ROT_ZV turns its box
// (the third game maps two objects' turns onto the arcs their pictures allow).
int getDrawBeta(const Actor& actor);
// LIFE opcode the native scripts share: ANIM_MOVE, the animation by the movement and turn states.
void animMove(int stand, int walk, int run, int stop, int walkBackward, int turnRight, int turnLeft);

// ---- Starting a game (the start routines call these) ----
// Loads the game's data, resets its state, enters the floor and room and runs the main loop in
// the mode until it ends (1 play, 0 a run that the player's keys end: an intro or a
// demonstration). Stand-in in startGameAtStandIn.cpp until the main loop is built.
void startGameAt(int floor, int room, int mode);
// The main game loop until the game ends (interactive 0: a demonstration that keys end). Stand-in
// in mainLoopStandIn.cpp until the main loop is built.
void mainLoop(int interactive);
// Not 0: the next pass sets the camera up again (2: a full redraw, as after a load).
extern int32_t needCameraRefresh;

// ---- Animation engine ----
// On the current actor: starts an animation, queues it behind the running one, or only updates
// the running one's type and follower. Type bit 0 repeats, bit 1 cannot be interrupted, bit 2
// starts without blending; info is the animation that follows a once-only one. 1 when accepted.
int32_t InitAnim(int anim, int type, int info);
// Poses a body in a frame of an animation at once; 1 on success.
int32_t setAnimFrame(int frame, Animation* animation, Body* body);
// Poses a body between the frame it is in and `frame`, by the time elapsed; 1 once `frame` is reached.
int32_t setInterpolatedAnimFrame(int frame, Animation* animation, Body* body);
// Start of a game: makes the list of pose snapshots exactly `count` entries long.
void resizePoseSnapshots(int count);

// ---- World objects ----
extern std::vector<WorldObject> worldObjects; // every object of the game world, in file order

// ---- Actors ----
extern Actor actors[kActorSlots];
// The draw list: actor slots seen by the current camera (frame drawing adds 2D animations).
extern int32_t visibleActors[kActorSlots];
extern int32_t visibleActorCount;
// Frees a slot; a normal actor is written back into its world object.
void removeActor(int slot);
// Whether a slot number names a slot in use.
inline bool isActorInUse(int slot) { return slot >= 0 && slot < kActorSlots && actors[slot].worldObjectIndex != -1; }
// The actor that operations act on, and the one whose life runs.
extern int32_t currentActorIndex;
extern Actor* currentActor;
// The draw list: actor slots seen by the current camera (frame drawing adds 2D animations).
extern int32_t visibleActors[kActorSlots];
extern int32_t visibleActorCount;

// ---- Pursuit ways (fifth game) ----
// Floor load: replaces the way map with the floor's entry of PURSUIT.PAK (empty, with a log line,
// when it is missing or damaged).
void loadPursuitWays(int floor);
// Legs of the best way from one way-map point to another (0 when none); when not 0, next receives
// the first way point to head for, else it is left as it was.
int findPursuitWay(int fromX, int fromZ, int toX, int toZ, int& nextX, int& nextZ);
// Index of the first area holding the point (bounds included), -1 when none.
int findPursuitArea(int x, int z);

// ---- Boxes ----
// The box around a body turned by three angles, relative to the body's origin.
void getRotZv(const Body& body, ZV& zv, int alpha, int beta, int gamma);
// Re-expresses a box of one room in the coordinates of another; unchanged when either is not a room.
void moveZvToRoom(ZV& zv, int fromRoom, int toRoom);

// ---- Rotations ----
// Turns (x, z) by an angle: the turned z into *rotatedZOut, the turned x into *rotatedXOut.
void rotatePoint(int angle, int x, int z, int32_t* rotatedZOut, int32_t* rotatedXOut);
// The three angles that rotatePointByAngles turns points by (their sines and cosines kept).
void setRotationAngles(int a, int b, int c);
// Turns a point by the angles of the last setRotationAngles.
void rotatePointByAngles(int32_t& x, int32_t& y, int32_t& z);

// ---- Floors ----
extern std::vector<Room> rooms;               // the rooms of the current floor
extern std::vector<FloorCamera> floorCameras; // the cameras of the current floor
extern int16_t currentFloor;
extern int16_t currentRoom;
extern int16_t currentCamera;                 // index into the current room's cameras, -1 before the first set-up
extern std::vector<FloorCamera*> roomCameras; // the current room's cameras
// The room record, or null when the number is not a room of the floor.
Room* findRoom(int room);
// The camera entry of the floor's ETAGE archive (games 0 to 3; null and 0 otherwise), and the
// records of the current room's cameras inside it (games 0 to 2), which the first game's masks read.
extern uint8_t* floorCameraData;
extern int32_t floorCameraDataSize;
extern std::vector<const uint8_t*> roomCameraRawData;

// ---- Game data ----
// The hybrid actors' 2D animations (games 1 to 4; null for the first game).
extern std::unique_ptr<HqrCache> listHyb;
// Logical number of the constant that a cigar's smoke clears when it ends (and sets to 2 when the
// smoke reaches the player).
constexpr int32_t kCVarCigarSmoke = 14;
// The body of a number from the body archive (loaded on first use), or null.
Body* findBody(int number);
// Whether a number names a world object that is active (has an actor slot).
bool isWorldObjectActive(int object);
// The memory blocks of special objects (created with the start-of-game resources).
extern std::unique_ptr<HqrCache> specialObjectCache;
// Start of a game: fills CVars from DEFINES.OBR (fatal when it cannot be opened).
void loadGameConstants();
// Start of a game: makes specialObjectCache anew.
void createSpecialObjectCache();

// ---- Game state ----
extern int16_t cameraTargetActor; // the actor slot the camera follows (the player's character), -1 none
// The game variables (VARS.OBR) and their size in bytes.
extern int16_t* vars;
extern int32_t varsSize;

// ---- Scripts ----
extern int32_t currentLifeNumber; // life number of the running script, -1 between runs

// ---- Scripts: sounds, pictures and screens ----
// The samples of the next picture sequence, set by DEF_SEQUENCE_SAMPLE and kept until the next
// one: the sequence player plays the sample of every entry whose frame is shown, the third game's
// book reader plays them one after another.
struct SequenceSample {
    int32_t frame = 0;
    int32_t sample = 0;
};
constexpr int kSequenceSampleSlots = 30;
extern SequenceSample sequenceSampleTable[kSequenceSampleSlots];
extern int32_t sequenceSampleCount; // entries in use
// Game loop state the scripts set: whether a screen is shown over the scene, and frame drawing's
// ground level (SET_GROUND; 100 at the start of a game).
extern bool overlayScreenActive;
extern int32_t groundLevel;
// The rooms the scripts made dark, as floor x 1000 + room; markRoomDark adds the current one.
extern std::vector<int32_t> darkRooms;
void markRoomDark();
