// The games keep their constants in DEFINES.OBR at positions that differ from game to game; the
// engine names a constant by its logical number and these tables say where each game keeps it.
#include "data/data.h"
#include "data/data.h"
#include "data/entryReader.h"
#include "data/gameDetection.h"

std::vector<int16_t> CVars;
const int32_t* cvarIdTable = nullptr;

namespace {
const int32_t firstGameIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1};
const int32_t laterGameIds[] = {0, 1, 2, 9, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1};
// The third game keeps 27 where the others keep 21, and has one constant fewer.
const int32_t thirdGameIds[] = {0, 1, 2, 9, 15, 16, 17, 18, 19, 20, 27, 22, 23, 24, 25, 26, -1};

// Walks the table as far as both it and CVars go; -1 when the number is not there.
int32_t findPosition(int32_t id) {
    if (!cvarIdTable)
        return -1;
    const int32_t count = int32_t(CVars.size());
    for (int32_t i = 0; i < count && cvarIdTable[i] != -1; ++i)
        if (cvarIdTable[i] == id)
            return i;
    return -1;
}
} // namespace

void setCVarsFromDefines(const uint8_t* bytes, size_t size) {
    EntryReader in(bytes, size);
    for (size_t i = 0; i < CVars.size(); ++i) // a lone last byte is the high byte; after it 0
        CVars[i] = int16_t(in.holds(2 * i, 2) ? in.u16beAt(2 * i) : in.u8At(2 * i) << 8);
}

const int32_t* cvarIdTableForGame(int game) {
    switch (game) {
    case VELD1: return firstGameIds;
    case VELD3: return thirdGameIds;
    default: return laterGameIds;
    }
}

int cvarCountForGame(int game) {
    switch (game) {
    case VELD1: return 45;
    case ORVANE: return 83;
    default: return 70;
    }
}

int32_t findCVarIndex(int32_t id) {
    int32_t position = findPosition(id);
    return position < 0 ? 0 : position;
}

bool hasCVar(int32_t id) { return findPosition(id) >= 0; }
