// Game data: what the data subsystem offers the others.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/animationRecords.h"
#include "data/bodyRecords.h"
#include "data/dataFile.h"
#include "data/gameDetection.h"
#include "data/hqrCache.h"
#include "data/pakArchive.h"

// Embedded files: finds a file built into the program by name (any folder path and letter case);
// sets the bytes and size where asked.
bool findEmbeddedFile(const char* nameOrPath, const uint8_t** bytes = nullptr, size_t* size = nullptr);
