// The save files of the first four games ("SAVE" n ".OBR"): the layouts they come in, the game
// state one holds, and the reader and writer between the two. The reader and the writer work on
// bytes in memory: a save is read whole into a staging record before the running game is touched,
// and written whole before it replaces the old file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "world/world.h"

// How a save lays its records out. The header tells the layouts apart (detectSaveLayout).
struct SaveLayout {
    int32_t inventoryCount = 2;  // inventories of 64 bytes a narrow layout stores
    int32_t timeBytes = 4;       // width of a timer record's tick stamp: 2 or 4
    uint8_t floorFirst = 0;      // an actor entry holds its floor before its room
    uint8_t wideRecords = 0;     // palette block, 27-word objects, two inventories of 50, XOR
    uint8_t thirdGameExtras = 0; // difficulty, split object count, extra bytes, a last actor word
    bool operator==(const SaveLayout&) const = default;
};

// The first game's own saves, the second's and the third's; the spin-off's and every save of the
// engine's earlier layout.
constexpr SaveLayout saveLayoutVeld1{1, 2, 1, 0, 0};
constexpr SaveLayout saveLayoutVeld2{2, 2, 1, 1, 0};
constexpr SaveLayout saveLayoutVeld3{2, 2, 1, 1, 1};
constexpr SaveLayout saveLayoutDefault{2, 4, 0, 0, 0};

// The one-byte key of the wide layouts' state block and vars.
constexpr uint8_t kSaveXorKey = 0x5A;
// Header words (big-endian) and the blocks at fixed places.
constexpr size_t kSaveHeaderBytes = 20;
constexpr size_t kSavePictureBytes = 4000; // 80 x 50: every fourth pixel of the camera picture
constexpr size_t kSavePaletteBytes = 768;
constexpr size_t kSaveDescriptionBytes = 32;
// The first game keeps this many world objects in every save.
constexpr int kVeld1SavedObjects = 300;
// The second game's object block has room for this many; the rest is zero padding.
constexpr int kVeld2ObjectSlots = 400;
// The third game's count is split at this number.
constexpr int kVeld3CountSplit = 351;
// The most world objects a save stores: a count is a 16-bit word, and so is the table's.
constexpr int kMostSavedObjects = INT16_MAX;
// Bytes a third-game save holds before its vars when it has none of its own to keep.
constexpr size_t kSaveExtraZeroBytes = 8906;
// The narrow layouts store this many entries of each inventory list.
constexpr int kNarrowInventoryEntries = 30;

// The bytes a third-game save holds between its state and its vars, kept from the last load so
// that the next save writes them back; and a value only saves read and write, kept the same way.
extern std::vector<uint8_t> saveExtraBytes;
extern int32_t saveReserveLong;

// Everything a save holds: read into this first, then switched into the running game.
struct SaveContents {
    SaveLayout layout;             // the layout it was read in
    DifficultySettings difficulty; // third game only
    int16_t currentRoom = 0, currentFloor = 0, currentCamera = 0;
    int16_t cameraTargetObject = -1, cameraTargetActor = -1;
    int16_t worldObjectCount = 0;          // the count field (the first game's real count)
    std::vector<WorldObject> worldObjects; // the entries as stored (300 in the first game)
    std::vector<int16_t> cvars;            // as many as the game has
    int16_t inHand[2] = {-1, -1};
    int16_t inventoryCounts[2] = {0, 0};
    int16_t inventories[2][kInventoryListSize] = {};
    int16_t inventoryEnabled = 1, currentInventory = 0;
    int16_t gameOver = 0, roomDarkness = 0, shakeAmplitude = 0, waterEffect = 0;
    int32_t gameClock = 0;
    int32_t reserveLong = 0;
    int16_t currentMusic = -1;
    std::vector<uint8_t> extraBytes; // third game: the bytes before the vars
    std::vector<uint8_t> vars;       // as many bytes as the save holds
    std::array<Actor, kActorSlots> actors{};
    // Written only: the small picture (80 x 50), the palette (6-bit) and the description text.
    std::vector<uint8_t> picture, palette;
    std::string description;
};

// What in a staged save the running game's data does not have: its floor, its room on that floor,
// a life script, an actor's room, or (the fifth game) an actor's body or animation. Null when the
// save fits; else the reason, for the refusal's line.
const char* findMissingSavePlace(const SaveContents& contents);
// The table a save's indices go into: the world objects of the running game's OBJETS.OBR, which the
// load reads again. -1, with the line "[MAIN] Save <slot> not loaded: the game's data file
// OBJETS.OBR cannot be read", when that file cannot be read.
int32_t countObjectsForSave(int slot);
// The layout a game's saves are written in (0, 2, 3 their own; others the default).
SaveLayout saveLayoutForGame(int game);
// The layout of a save's bytes for a game (`cvarCount` constants): its header words and size
// decide; logs "[MAIN] Save %d: ... layout" for games 0, 2 and 3.
SaveLayout detectSaveLayout(const uint8_t* bytes, size_t size, int game, int cvarCount, int slot);
// Reads a whole save into `out` for a game whose own table holds `gameObjects` world objects: every
// count and offset is checked against the file, every index the game would read or write through
// against the table it indexes after the load; false with a "[MAIN] Save %d ..." line saying what
// is wrong.
bool readSave(const uint8_t* bytes, size_t size, int game, int cvarCount, size_t gameObjects, int slot, SaveContents& out);
// What in a staged save names an actor slot or a world object that does not exist once the save is
// in: the game's table of `tableObjects` objects grows to the entries stored. Looked at: the world
// objects in use (the first worldObjectCount), the camera, the inventories and the actors
// (special-object actors are freed first: a save does not hold their blocks); null when every
// reference holds.
const char* findBadSaveIndex(SaveContents& contents, size_t tableObjects);
// The bytes of a save of a game in that game's layout (the third game's holds every world object
// of `contents`, the other layouts as many as the count says, the first game 300).
std::vector<uint8_t> writeSave(const SaveContents& contents, int game);
// The running game as a save holds it (special objects are not saved: the caller frees them).
SaveContents gatherSaveContents();
// Before a slot's save: the saves folder and its parents made (failures ignored), and the
// temporaries that killed saves of the slot left behind removed.
void prepareSavesFolder(int32_t slot);
// The place (room, floor, camera, camera target) and the world objects of a staged save put into
// the running game; the objects' table grows to hold them.
void applySavePlaceAndObjects(const SaveContents& contents);
// Puts a staged save into the running game, after its data was reloaded and its state reset.
void applySaveContents(const SaveContents& contents);
