// The UI library's input on the game thread: the window copy of the frame hand-over and the
// controller's state as navigation input.
#pragma once
#include <cstdint>

union SDL_Event;
struct _SDL_GameController;

// What the UI reads of a controller in one frame; axes -1..1 (y grows downward).
struct GamepadSnapshot {
    bool dpadLeft = false, dpadRight = false, dpadUp = false, dpadDown = false;
    bool start = false, back = false, south = false, east = false;
    bool leftShoulder = false, rightShoulder = false, leftStick = false, rightStick = false;
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    float leftTrigger = 0, rightTrigger = 0;
};

// Left-stick directions for navigation, with hysteresis (on above 0.55, off at 0.35 or below).
struct StickNavState {
    bool left = false, right = false, up = false, down = false;
};
extern StickNavState stickNavState;

// Reads a controller (null: an idle snapshot).
GamepadSnapshot readGamepad(_SDL_GameController* gamepad);
// The navigation inputs of one frame (ImGuiNavInput_COUNT floats) from a snapshot; updates stickNavState.
void gamepadToNavInputs(const GamepadSnapshot& pad, StickNavState& state, float* navInputs);
