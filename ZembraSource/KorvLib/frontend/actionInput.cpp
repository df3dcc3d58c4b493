// Actions read against the keyboard state, the open controller and the touch controls' virtual
// gamepad: whether an action is held, how strongly, and the left stick for the modern stick.
#include "frontend/input.h"
#include "frontend/touchControls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

AnalogStick analogStick;
float lookAxis = 0.0f;

namespace {

constexpr float kStickThreshold = 0.3f;   // a stick binding holds beyond this, after the dead zone
constexpr float kTriggerThreshold = 0.5f; // a trigger binding holds beyond half travel

bool isStickAxis(int axis) { return axis >= SDL_CONTROLLER_AXIS_LEFTX && axis <= SDL_CONTROLLER_AXIS_RIGHTY; }

// A trigger's travel: the touch trigger or the real one, without dead zone.
float triggerValue(GamePad* pad, int axis) {
    float real = pad ? float(SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(axis))) / 32767.0f : 0.0f;
    return std::max(getTouchAxis(axis), real);
}

bool bindingHolds(const InputBinding& b, const uint8_t* keys, int numKeys, GamePad* pad) {
    switch (b.kind) {
    case BINDING_KEY: return keys && b.code >= 0 && b.code < numKeys && keys[b.code] != 0;
    case BINDING_PAD_BUTTON:
        if (pad && b.code >= 0 && b.code < SDL_CONTROLLER_BUTTON_MAX &&
            SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b.code)))
            return true;
        return isTouchButtonDown(b.code);
    case BINDING_PAD_AXIS: {
        if (isStickAxis(b.code)) {
            float v = getGamepadAxisValue(pad, b.code);
            return b.positive ? v > kStickThreshold : v < -kStickThreshold;
        }
        float v = triggerValue(pad, b.code);
        return b.positive ? v > kTriggerThreshold : v < -kTriggerThreshold;
    }
    default: return false;
    }
}

// The live binding set, held for the call: replaced whole by the game thread, never changed under us.
struct ActionList {
    std::shared_ptr<const ActionBindingSet> set = getActionBindingSet();
    const std::vector<InputBinding>& of(int action) const {
        static const std::vector<InputBinding> none;
        return action >= 0 && size_t(action) < set->size() ? (*set)[size_t(action)] : none;
    }
};

} // namespace

float getGamepadAxisValue(GamePad* pad, int axis) {
    const ControllerSettings& settings = getControllerSettings();
    float p = 0.0f;
    if (pad && axis >= 0 && axis < SDL_CONTROLLER_AXIS_MAX)
        p = float(SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(axis))) * (1.0f / 32768.0f);
    const float t = getTouchAxis(axis);
    const float v = std::fabs(t) > std::fabs(p) ? t : p;
    if (settings.deadZone > std::fabs(v))
        return 0.0f;
    const float sign = v > 0.0f ? 1.0f : -1.0f;
    float r = (std::fabs(v) - settings.deadZone) * sign / (1.0f - settings.deadZone) * settings.sensitivity;
    r = std::clamp(r, -1.0f, 1.0f);
    if (settings.invertY && (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY))
        return -r;
    return r;
}

bool isActionDown(int action, const uint8_t* keys, int numKeys, GamePad* pad) {
    const ActionList lists;
    for (const InputBinding& b : lists.of(action))
        if (bindingHolds(b, keys, numKeys, pad))
            return true;
    return false;
}

float getActionValue(int action, const uint8_t* keys, int numKeys, GamePad* pad) {
    float best = 0.0f;
    const ActionList lists;
    for (const InputBinding& b : lists.of(action)) {
        float v = 0.0f;
        if (b.kind == BINDING_PAD_AXIS && isStickAxis(b.code)) {
            v = getGamepadAxisValue(pad, b.code);
            if (!b.positive)
                v = -v;
        } else if (bindingHolds(b, keys, numKeys, pad)) {
            v = 1.0f;
        }
        best = std::max(best, v);
    }
    return best;
}

void updateAnalogStick(const uint8_t* keys, int numKeys, GamePad* pad) {
    analogStick = {};
    if (!loadSharedOption(getControllerSettings().modernStick))
        return;
    const float x = getGamepadAxisValue(pad, SDL_CONTROLLER_AXIS_LEFTX);
    const float y = getGamepadAxisValue(pad, SDL_CONTROLLER_AXIS_LEFTY);
    if (std::sqrt(x * x + y * y) <= kStickThreshold)
        return;
    analogStick.active = true;
    analogStick.x = x;
    analogStick.y = y;
    // What else holds a direction: keys, the D-pad, the right stick... but not the left stick itself.
    const ActionList lists;
    for (int direction = ACTION_UP; direction <= ACTION_RIGHT; ++direction)
        for (const InputBinding& b : lists.of(direction)) {
            if (b.kind == BINDING_PAD_AXIS && (b.code == SDL_CONTROLLER_AXIS_LEFTX || b.code == SDL_CONTROLLER_AXIS_LEFTY))
                continue;
            if (bindingHolds(b, keys, numKeys, pad)) {
                analogStick.directionBits |= 1 << direction;
                break;
            }
        }
}

const AnalogStick& getAnalogStick() { return analogStick; }
float getLookAxis() { return lookAxis; }
