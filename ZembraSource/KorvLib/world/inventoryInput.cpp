// The input steps of the found-object and inventory screens.
#include "world/inventoryInput.h"

#include "frontend/frontend.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>

// Polls the live input, waits for its release and copies or clears the values that scripts read
// for the frame.
bool isAnyInputHeld() { return key != 0 || JoyD != 0 || Click != 0; }

void waitUntilInputReleased() {
    // Checking for a quit request lets the program end even while a key stays down.
    while (isAnyInputHeld() && !isQuitRequested())
        waitNextFrame();
}

void copyFrameInput() {
    frameKey = key;
    frameJoyD = JoyD;
    frameClick = Click;
}

void clearFrameInput() { frameKey = frameJoyD = frameClick = 0; }

int32_t countedTurnTicks() { return std::clamp<int32_t>(frameTicks, 0, 15); }

uint64_t inventoryClockMs() { return frameClockNs() / 1000000u; }
