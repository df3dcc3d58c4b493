// The input steps the found-object and inventory screens share: the game keys as the frame saw
// them, the wait for every key to be let go, and the frame copies the scripts read.
#pragma once
#include <cstdint>

// Whether a key, a direction or the action button is held.
bool isAnyInputHeld();
// Frames pass until nothing is held (or the program is ending).
void waitUntilInputReleased();
// The frame copies of the input: this frame's, or none.
void copyFrameInput();
void clearFrameInput();
// Ticks of the last frame that the turning model counts (at most 15).
int32_t countedTurnTicks();
// The frame clock in milliseconds (the highlight's pulse and swell).
uint64_t inventoryClockMs();
