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
extern std::unique_ptr<HqrCache> listMat; // games 1 to 4

// Reads the objects of an OBJETS.OBR image for a game; false (with a log line) when the image is
// shorter than its count says.
bool parseWorldObjects(const uint8_t* data, size_t size, int game, std::vector<WorldObject>& objects);
