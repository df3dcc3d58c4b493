// The input layer's own state and steps: game keys, action bindings read against the keyboard and
// the controller, and the one open game controller. The face (frontend.h) lists what others call.
#pragma once
#include <atomic>
#include <cstdint>

#include "data/data.h"
#include "frontend/frontend.h"

union SDL_Event;
struct _SDL_GameController;
using GamePad = _SDL_GameController;

// ---- Game keys (main thread writes; the game thread reads after the frame hand-over) ----
extern std::atomic<bool> gamepadActive;
extern bool gameInputBlocked;
extern bool touchMouseCaptured;
extern bool optionsActionWasDown;
extern bool waitForInputRelease;

// Sets JoyD, Click, key, the look axis and the analog stick from the bindings.
void updateGameKeys(const uint8_t* keys, int numKeys, GamePad* pad);
// isActionDown under the name the event pass uses for the options action.
bool checkAction(int action, const uint8_t* keys, int numKeys, GamePad* pad);
// Steps 6 to 8 of the event pass, once the events are taken: the options action's rising edge,
// the UI's capture and the wait for release. mouseButtons is the mouse's button mask.
void finishInputPass(const uint8_t* keys, int numKeys, GamePad* pad, uint32_t mouseButtons);
// One event of the event pass (the UI has had its look at it).
void handleInputEvent(const SDL_Event& event);

// ---- The one open game controller ----
// Hot-plug: opens the added device (a device index) when none is open; the removal of the open one
// (an instance id) closes it and opens the next connected gamepad, if any.
void controllerAdded(int deviceIndex);
void controllerRemoved(int instanceId);

// ---- Action bindings and axes ----
struct AnalogStick {
    bool active = false;
    float x = 0, y = 0;        // the left stick after the dead zone, touch stick merged
    int32_t directionBits = 0; // bit i: direction action i held by something other than the left stick
};
extern AnalogStick analogStick;
extern float lookAxis;

bool isActionDown(int action, const uint8_t* keys, int numKeys, GamePad* pad);
// 0..1: how strongly the action is held.
float getActionValue(int action, const uint8_t* keys, int numKeys, GamePad* pad);
// -1..1 after the dead zone and sensitivity; the touch stick wins when it is pushed further.
float getGamepadAxisValue(GamePad* pad, int axis);
void updateAnalogStick(const uint8_t* keys, int numKeys, GamePad* pad);
const AnalogStick& getAnalogStick();
