// The loaded game: its objects, variables and constants, and the entry caches of its archives.
#pragma once
#include <cstdint>
#include <memory>

#include "data/data.h"
#include "world/worldObject.h"
#include "world/world.h"

#include <cstddef>
#include <vector>

extern std::unique_ptr<HqrCache> listLife;
extern std::unique_ptr<HqrCache> listTrak;
extern std::unique_ptr<HqrCache> listBody;
extern std::unique_ptr<HqrCache> listAnim;
extern std::unique_ptr<HqrCache> listMat; // games 1 to 4

// Logical number of the first game's constant that picks its body and animation archives.
constexpr int32_t kCVarBodyArchive = 8;

// Loads OBJETS.OBR, VARS.OBR and DEFINES.OBR, creates the caches and frees every actor slot.
// A missing file ends the program; a damaged OBJETS.OBR is refused (false, a log line, nothing changed).
bool loadGameData();
// Clears the per-game state that the data does not hold.
void resetGameState();
// Reads the objects of an OBJETS.OBR image for a game; false (with a log line) when the image is
// shorter than its count says.
bool parseWorldObjects(const uint8_t* data, size_t size, int game, std::vector<WorldObject>& objects);
