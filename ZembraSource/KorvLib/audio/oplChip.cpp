// The OPL2 chips, over the FM OPL emulator that libadplug ships.
#include "audio/oplChip.h"
#include "audio/audio.h"

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" { // the library builds its emulator as C but its header does not say so
#include <adplug/fmopl.h>
}

namespace {
std::vector<FM_OPL*> chips;
OplWriteHook writeHook;

FM_OPL* chipAt(int chip) {
    if (chip < 0 || chip >= (int)chips.size())
        return nullptr;
    return chips[chip];
}
} // namespace

bool oplCreateChips(int count, int clock, int sampleRate) {
    oplDestroyChips();
    bool allMade = true;
    for (int i = 0; i < count; ++i) {
        FM_OPL* opl = OPLCreate(OPL_TYPE_YM3812, clock, sampleRate);
        if (!opl) {
            printf("[MUSIC] ERROR: OPL2 chip %d could not be made (%d Hz clock, %d Hz)\n", i, clock, sampleRate);
            allMade = false;
        } else {
            OPLResetChip(opl);
        }
        chips.push_back(opl); // kept even when null, so that chip numbers stay put
    }
    return allMade && count > 0;
}

void oplWritePort(int chip, int port, int value) {
    if (writeHook)
        writeHook(chip, port, value);
    if (FM_OPL* opl = chipAt(chip))
        OPLWrite(opl, port & 1, value & 0xFF);
}

void oplRender(int chip, int16_t* buffer, int sampleCount) {
    if (!buffer || sampleCount <= 0)
        return;
    FM_OPL* opl = chipAt(chip);
    if (!opl) {
        memset(buffer, 0, sizeof(int16_t) * (size_t)sampleCount);
        return;
    }
    YM3812UpdateOne(opl, buffer, sampleCount);
}

void oplDestroyChips() {
    for (FM_OPL* opl : chips)
        if (opl)
            OPLDestroy(opl);
    chips.clear();
}

int oplChipCount() { return (int)chips.size(); }

void setOplWriteHook(OplWriteHook hook) { writeHook = std::move(hook); }
