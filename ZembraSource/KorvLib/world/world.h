// World and scripts: what the world subsystem offers the others. The game loop, floors, actors,
// collision, placement and the LIFE scripts (world/life) keep their other calls in their own headers.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "world/actor.h"
#include "world/floorCamera.h"
#include "world/room.h"
#include "world/sinTable.h"
#include "world/worldObject.h"
#include "world/zv.h"
#include "world/collisionBoxes.h"

class HqrCache;

// Game thread: runs the options window's own loop of frames over the last picture of the game, with
// the game clock frozen, while optionsLoopHook answers true.
void openOptionsWindow();

struct Animation;
struct Body;
// LIFE opcodes the native scripts share: PUT (the object's position, room, floor and angles set,
// out of the inventory, marked placed) and DROP (dropped by or put at the reference object).
void putObject(int16_t x, int16_t y, int16_t z, int16_t room, int16_t floor, int16_t alpha, int16_t beta, int16_t gamma,
               int32_t object);
void dropObject(int32_t object, int32_t reference);
// Native scripts (life/nativeLifeScripts.cpp): rebuilds the registry after a game-data load.
void initNativeLifeScripts();
// LIFE opcode the native scripts share: ANIM_MOVE, the animation by the movement and turn states.
void animMove(int stand, int walk, int run, int stop, int walkBackward, int turnRight, int turnLeft);

// ---- Camera refresh ----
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
extern int16_t worldObjectCount;              // the objects the game counts (the first game's saves keep 300)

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
// Loads a floor: its rooms, its cameras and, for the fifth game, the views' lights.
void loadFloor(int floor);
// Whether the data has the floor's room archive (ETAGE or SAL).
bool floorExists(int floor);
// The rooms of a floor kept one an archive entry (the fifth game's floors), counted without loading
// it; 0 when it has none.
int countFloorRoomEntries(int floor);
// Enters a room of the current floor and re-bases the actors on it.
void ChangeSalle(int room);
extern int32_t newCamera;                     // the camera the next camera set-up switches to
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
extern int16_t cameraTargetActor;  // the actor slot the camera follows (the player's character), -1 none
extern int16_t cameraTargetObject; // world object the camera follows, -1 none
extern int16_t gameOver;           // not 0: the game loop ends after the current pass (scripts, the pause menu's quit)
extern int16_t inventoryEnabled;   // the inventory key works while not 0
// Loads OBJETS.OBR, VARS.OBR and DEFINES.OBR, creates the caches and frees every actor slot.
// A missing file ends the program; a damaged OBJETS.OBR is refused (false, a log line, nothing changed).
bool loadGameData();
// The objects of the table loadGameData makes (the game's OBJETS.OBR), without loading anything;
// -1 when the file is missing or refused.
int32_t countGameDataObjects();
// Clears the per-game state that the data does not hold.
void resetGameState();
// The body and animation archives' caches (the first game picks them by this constant's value).
extern std::unique_ptr<HqrCache> listBody;
extern std::unique_ptr<HqrCache> listAnim;
constexpr int32_t kCVarBodyArchive = 8;
// Forgets the chronos of found-life runs (a saved game is loaded).
void clearFoundLifeTimers();

// ---- Inventories: world objects held, newest first, and the object in hand ----
constexpr int kInventoryListSize = 50;
extern int16_t inventories[2][kInventoryListSize];
extern int16_t inventoryCounts[2];
extern int16_t currentInventory;
extern int16_t inHand[2];
// Entries an inventory may hold: 30 for the first two games, else 50.
int getInventoryCapacity();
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
// Frame drawing's ground level, which the scripts set (SET_GROUND; 100 at the start of a game).
extern int32_t groundLevel;
// The rooms the scripts made dark, as floor x 1000 + room; markRoomDark adds the current one.
extern std::vector<int32_t> darkRooms;
void markRoomDark();

// ---- Inventory (inventory.h holds the lists and the screens' drawing) ----
// Offers a world object to the player on the found-object screen (mode 0 by touch, 1 by a script,
// 2 by a found life): taken into the current inventory or left; 0.
int32_t foundObject(int object, int mode);
// The inventory key: the screen of the current inventory until the player leaves it, choosing an
// object's action (its found life then runs) or none.
void runInventory();
// An action chosen for an object on an inventory screen of the front end: the scripts' ACTION value
// becomes it and the object's found life runs.
void runObjectAction(int object, int32_t action);
// ---- Game loop (game thread) ----
// The start routines' entry: loads the game data and the floor, enters the room, sets the first
// camera up and runs mainLoop(interactive); false only when mainLoop's is (a game that could not
// start was not left through the pause menu).
bool startGameAt(int floor, int room, int interactive);
// What startGameAt does before the loop: a new game's data, state, floor, room and first camera;
// false (logged) when the game data cannot be loaded.
bool enterGameAt(int floor, int room);
// One pass a frame until the game ends; interactive 0 is a demonstration that a key ends. A game
// loaded from the pause menu is played, also in a demonstration. False when the player left the
// game started here through the pause menu (its quit, or a loaded game, played until it ended).
bool mainLoop(int interactive);
// This pass's copies of the key, the direction input and the action button (the main thread
// writes key, JoyD and Click; scripts read the copies so that a pass sees one input).
extern uint8_t frameKey;
extern uint8_t frameJoyD;
extern uint8_t frameClick;
// Picks the camera of the current room that shows the camera target best: sets newCamera and
// needCameraRefresh = 1 when it is another one.
void chooseCamera();
// Switches to newCamera in the current room: picture, masks, 2D animations, view and actors.
void setupCamera();
// Whether mainLoop runs.
bool gameSceneActive();
// Whether the room entered in this pass is one the scripts made dark.
bool isNewRoomDark();
// First game: the rocking horse hidden in the one view whose picture shows it gets its body back
// (a save calls it so that the save holds the body; the next pass in that view hides it again).
void showHiddenHorse();
// Forgets the hidden horse without touching any body (a new or loaded game's state is whole).
void forgetHiddenHorse();

// ---- Second game's LIFE throttle ----
// Scripts of actors that are not busy run every 6 ticks and still see the animation events of the
// frames between their runs. Each pass: the events of every actor are recorded; a throttled run
// goes through runThrottledLife.
void recordLifeThrottleEvents();
void runThrottledLife(int slot);
int32_t getThrottledAnim(int slot);
bool getThrottledEndAnim(int slot);
bool getThrottledEndFrame(int slot);
void resetLifeThrottleEvents(int slot, bool newActor);
// The animation that a slot's once-only animation handed over to when it ended.
void setLifeThrottlePendingAnim(int slot, int anim);
// Whether this pass runs every script (6 ticks since the last such pass); takes the time when so.
bool isFullLifePass();
// Forgets every record (a new game).
void clearLifeThrottle();

// ---- Per-game corrections ----
// After the scripts set the hero's life constant, the life points follow the difficulty (third game).
void adjustHeroLifeForDifficulty();
// The force a hit deals to the target after the difficulty's correction (third and fifth games).
int adjustHitForceForDifficulty(Actor& target, int force);
// The force of a script's HIT or FIRE, by the difficulty (fifth game).
int scaleHitForce(int force);
// Whether frame drawing skips the actor in the current view (third game: one object in one view).
bool isActorHiddenInView(const Actor& actor);
// The beta an actor is drawn with, and with which DO_ROT_ZV turns its box (the third game maps two
// objects' turns onto the arcs their pictures allow).
int getDrawBeta(const Actor& actor);
// One row of the visual-fix table: which object (a world object, or -1 with room and body for an
// actor without one), what is added to its position and angles, its sizes in per cent and the side
// it grows from on each axis (0 about 0, 1 toward +, -1 toward -).
struct ObjectVisualFix {
    int32_t floor = 0, world = -1, room = 0, body = 0;
    int32_t dx = 0, dy = 0, dz = 0;
    int32_t dalpha = 0, dbeta = 0, dgamma = 0;
    int32_t sizeX = 100, sizeY = 100, sizeZ = 100;
    int32_t growX = 0, growY = 0, growZ = 0;
};
extern std::vector<ObjectVisualFix> objectVisualFixes;
// The rows of a fix text: "#" lines and empty lines skipped, up to 16 numbers a line (missing ones
// take the defaults), lines of fewer than 10 numbers dropped.
std::vector<ObjectVisualFix> parseObjectVisualFixes(std::string_view text);
// Once the graphics are ready: reads the current game's fixes and installs objectDrawHook.
void loadObjectVisualFixes();
// objectDrawHook: moves, turns and scales the body of an actor slot by its row; true draws it.
struct ObjectScale;
bool applyObjectVisualFix(int slot, int* x, int* y, int* z, int* alpha, int* beta, int* gamma, ObjectScale* scale);

// ---- What frame drawing reads of the scene ----
extern int16_t roomDarkness; // 0 lit, 2 dark (LIGHT)
extern int32_t lightChanged; // 1 after LIGHT changed the darkness, until the next fade-in
extern int16_t LM_WATER;     // the water mode (0 none): bodies of the camera target are cut under its level
// Which world objects are active in the current room (each frame and at camera set-up).
void updateActorsInRoom();
// Rebuilds visibleActors.
void buildVisibleActorList();
