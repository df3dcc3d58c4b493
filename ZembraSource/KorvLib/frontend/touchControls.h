// The on-screen controls of touch screens: a virtual gamepad (stick, D-pad, A B X Y, Back, Start,
// RT) that the bindings read like a real one. One mutex guards the whole state; every call below
// takes it for its whole run.
#pragma once
#include <cstdint>
#include <mutex>

union SDL_Event;

constexpr int kTouchButtonCount = 7; // A, B, X, Y, Back, Start, RT
constexpr int kTouchPartCount = 6;   // stick, D-pad, the A B X Y group, Back, Start, RT
constexpr int kTouchFingerSlots = 10;

struct TouchPoint {
    float x = 0, y = 0;
};

// The state, in pixels of the window's drawable area.
struct TouchLayout {
    float width = 0, height = 0;
    float windowWidth = 0, windowHeight = 0; // the window in its units, which the UI draws in
    float scale = 1;
    TouchPoint buttonCentre[kTouchButtonCount];
    bool buttonVisible[kTouchButtonCount] = {};
    float buttonRadius = 0;
    TouchPoint buttonSize[kTouchButtonCount]; // width and height of the rectangular rows 4 to 6
    TouchPoint stickBase, stickAnchor, stickKnob;
    bool stickActive = false;
    float stickRadius = 0, knobRadius = 0;
    TouchPoint dpadCentre;
    float dpadRadius = 0;
    int32_t dpadBits = 0; // 1 up, 2 down, 4 left, 8 right
    bool buttonDown[kTouchButtonCount] = {};
    bool visible = false;
    bool inputBlocked = false;
    bool backKeyDown = false;
    float opacity = 1;
    TouchPoint partCentre[kTouchPartCount];
    TouchPoint partHalfSize[kTouchPartCount];
    bool partVisible[kTouchPartCount] = {};
    bool editing = false;
    int32_t selectedPart = -1;
    bool dragging = false;
    uint64_t dragFinger = 0;
    TouchPoint dragOffset;
};

struct TouchFinger {
    uint64_t id = 0;
    bool active = false;
    int32_t button = -1;
    bool holdsStick = false;
    bool holdsDpad = false;
    int32_t dpadBits = 0;
};

// One row of the button table.
struct TouchButtonRow {
    const char* label;
    int32_t code; // the gamepad button it stands for; -1 for RT (the right trigger axis)
    bool round;
    uint8_t red, green, blue;
};
extern const TouchButtonRow touchButtons[kTouchButtonCount];

extern std::mutex touchMutex;
extern TouchLayout touchLayout;
extern TouchFinger touchFingers[kTouchFingerSlots];

// The system's Back key, in our scancodes.
int backKeyScancode();

// Main thread, each event pass: the layout for the window's present size, scale and options.
void updateTouchControls(bool uiTakesInput);
// Inside the lock: the layout for a drawable size, the window's size in units, a display scale and
// the game viewport.
void layoutTouchControls(float width, float height, float windowWidth, float windowHeight, float scale, int viewportX,
                         int viewportWidth);
// Inside the lock: the button row under a point (-1 none), whether it is on the D-pad, the part
// under it in the editor (-1 none).
int hitTestTouchButtons(float x, float y);
bool isOnTouchDpad(float x, float y);
int hitTestTouchParts(float x, float y);
// A finger event, or a key event of the Back key.
void handleTouchEvent(const SDL_Event& event);
void hideTouchControls();
// Whether a touch-made mouse event at a window position belongs to the controls.
bool isTouchOnControls(float windowX, float windowY);
// The virtual gamepad: axis 0, 1 (the stick) and 5 (RT); buttons by the gamepad's numbering.
float getTouchAxis(int axis);
bool isTouchButtonDown(int button);
// Tests: back to the state of a fresh start.
void resetTouchControlsForTests();
