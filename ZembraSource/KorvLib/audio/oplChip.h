// The emulated OPL2 (YM3812) chips behind the AdLib driver: four operations and a hook for tests.
#pragma once
#include <cstdint>
#include <functional>

// Creates `count` chips (any earlier ones are destroyed first). False when a chip could not be made.
bool oplCreateChips(int count, int clock, int sampleRate);
// Writes a register number (port 0) or the value for it (port 1) to a chip; unknown chips ignore it.
void oplWritePort(int chip, int port, int value);
// Renders signed 16-bit mono samples; a chip that does not exist renders silence.
void oplRender(int chip, int16_t* buffer, int sampleCount);
// Destroys every chip.
void oplDestroyChips();
// Number of chips alive.
int oplChipCount();

// Sees every port write, chip or no chip (tests record the register traffic through it); an empty
// function removes it. Called under the caller's lock, on the caller's thread.
using OplWriteHook = std::function<void(int chip, int port, int value)>;
void setOplWriteHook(OplWriteHook hook);
