// What the start routines, the title and the menus share: waiting for the player to let go, the
// mouse's hover and click in game units, and the resource entries they cannot go without.
#pragma once
#include <cstdint>
#include <functional>

#include "frontend/frontend.h"

// Whether a key, a direction or the action button is held.
inline bool isMenuInputHeld() { return JoyD != 0 || key != 0 || Click != 0; }
// Waits frame by frame until key, JoyD and Click are all 0 (or the program quits).
void waitForMenuInputRelease();
// A message that stays until the player has pressed something and let it go: once what is held is
// let go, showFrame draws and presents a frame (waiting for it) each pass.
void showUntilPressed(const std::function<void()>& showFrame);

// The window position of the mouse that a screen last acted on; (-1, -1) before the first.
struct PointerMemory {
    float x = -1, y = -1;
};
// One frame of hovering: true when the mouse moved by 3 window pixels or more since the remembered
// position while the game's input is free and no direction (nor, with keysStopHover, key) is held;
// the position is then remembered. While the input is blocked, and the first time (a pointer resting
// where a screen opens has not chosen anything), the position is only remembered.
bool takePointerMove(PointerMemory& memory, const MenuMouse& mouse, bool keysStopHover);
// The mouse in 320 x 200 game units; false when it is off the window or there is no viewport.
bool mouseGamePoint(const MenuMouse& mouse, float* gameX, float* gameY);

// Entry `entry` of "OBR_RESS" when it holds at least `minimumSize` bytes (its size in *size when
// given). A missing or shorter entry is logged and ends the program through the file error.
uint8_t* loadResourceOrExit(int entry, int minimumSize, int* size = nullptr);
