// The third game's book narration: CD tracks played for a page's number of seconds, timed by a
// built-in table per language or by the table in the game's own executable.
#pragma once
#include "audio/audio.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kNarrationBuiltInRows = 24;
extern const NarrationRow narrationDefault[kNarrationBuiltInRows];
extern const NarrationRow narrationEspagnol[kNarrationBuiltInRows];
extern const NarrationRow narrationFrancais[kNarrationBuiltInRows];
extern const NarrationRow narrationDeutsch[kNarrationBuiltInRows];
extern const NarrationRow narrationItaliano[kNarrationBuiltInRows];

// The executable's table is looked for only in files of this size range.
constexpr size_t kNarrationScanMinBytes = 1200;
constexpr size_t kNarrationScanMaxBytes = size_t(1) << 20;

// Rows read from the executable (empty until read or when reading failed).
extern std::vector<NarrationRow> narratorTimings;

// Finds the table's shape in an executable's bytes and reads its 40 rows; true (with the rows and
// the table's offset) when 20 or more rows hold narration and every entry is within bounds.
bool scanNarrationTable(const uint8_t* bytes, size_t size, std::vector<NarrationRow>& rows, size_t& offset);
// The built-in table of a CD language name ("FRANCAIS"...), the default one for any other.
const NarrationRow* builtInNarrationTable(const std::string& language);
// The table a page is played from and its row count: the executable's when it was read and no
// language pack is in use, else the built-in one of the language.
const NarrationRow* chooseNarrationTable(int& rowCount);
