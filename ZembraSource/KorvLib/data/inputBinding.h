// The twelve game actions, their bindings and the binding texts of the options file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum GameAction {
    ACTION_UP = 0,
    ACTION_DOWN,
    ACTION_LEFT,
    ACTION_RIGHT,
    ACTION_ACTION,
    ACTION_CONFIRM,
    ACTION_CANCEL,
    ACTION_RUN,
    ACTION_MAP,
    ACTION_LOOK_UP,
    ACTION_LOOK_DOWN,
    ACTION_OPTIONS,
    GAME_ACTION_COUNT
};

enum BindingKind { BINDING_KEY = 0, BINDING_PAD_BUTTON = 1, BINDING_PAD_AXIS = 2 };

// One binding of an action. Keys are scancodes of the windowing library; a few keys that only
// the newer library generation names (media and application keys) get codes from
// firstForeignScancode up, which no keyboard state reaches, so that they survive a load and a
// save. Buttons and axes use the gamepad numbering (0 south, 1 east, ... 11-14 D-pad; axes 0 left
// x, 1 left y, 2 right x, 3 right y, 4 left trigger, 5 right trigger).
struct InputBinding {
    int32_t kind = BINDING_KEY;
    int32_t code = 0;
    bool positive = true; // axes: the direction; true for keys and buttons

    bool operator==(const InputBinding&) const = default;
};
// The launcher's name for the same record.
using ActionBinding = InputBinding;

constexpr int32_t firstForeignScancode = 512;

// The action of a name (exact comparison), -1 when there is none.
int findControlAction(const std::string& name);

// parseBinding for an action's binding.
bool parseBindings(const std::string& text, ActionBinding& binding);

// The twelve binding lists as one set: the live set is never changed in place but replaced whole,
// so a reader on another thread keeps a consistent set for as long as it holds it.
using ActionBindingSet = std::vector<std::vector<InputBinding>>;

struct ControllerSettings {
    float deadZone = 0.15f;
    float sensitivity = 1.0f;
    bool invertY = false;
    bool modernStick = true; // the left stick walks where it points, seen from the camera
    bool vibration = true;   // rumble when hit, dying or shooting
};
