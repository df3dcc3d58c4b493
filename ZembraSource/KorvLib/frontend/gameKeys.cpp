// The three bytes the games read (JoyD, Click, key), rebuilt from the actions at the end of each
// event pass, and the options window's capture of the input.
#include "frontend/frontend.h"
#include "frontend/input.h"

#include "platform/platform.h"

#include <algorithm>
#include <iterator>

uint8_t JoyD = 0;
uint8_t Click = 0;
uint8_t key = 0;
uint8_t lastJoyD = 0;
uint8_t lastClick = 0;
uint8_t lastKey = 0;
std::atomic<bool> gamepadActive{false};
bool windowChanged = false;
bool gameInputBlocked = false;
bool touchMouseCaptured = false;
bool optionsActionWasDown = false;
bool waitForInputRelease = false;

namespace {

// The keys down when the UI let go of the input, dropped one by one as they are released.
uint8_t keysHeldAtUiRelease[kFrameKeyCount] = {};
bool uiReleaseKeysTaken = false;

// Whether an action that the game bytes or the options action read is down.
bool anyGameActionDown(const uint8_t* keys, int numKeys, GamePad* pad) {
    for (int action : {ACTION_UP, ACTION_DOWN, ACTION_LEFT, ACTION_RIGHT, ACTION_RUN, ACTION_ACTION, ACTION_MAP, ACTION_CANCEL,
                       ACTION_CONFIRM, ACTION_OPTIONS})
        if (isActionDown(action, keys, numKeys, pad))
            return true;
    return false;
}

// Whether something held when the UI let go is still down: those keys of the keyboard, a mouse
// button, or the controller. A key pressed since is a new press, even when the release of the
// last held one and that press reach the same pass.
bool heldSinceUiRelease(const uint8_t* keys, int numKeys, GamePad* pad, uint32_t mouseButtons) {
    const int count = keys ? std::clamp(numKeys, 0, kFrameKeyCount) : 0;
    if (!uiReleaseKeysTaken) {
        std::fill(std::begin(keysHeldAtUiRelease), std::end(keysHeldAtUiRelease), uint8_t(0));
        std::copy_n(keys, count, keysHeldAtUiRelease);
        uiReleaseKeysTaken = true;
    }
    for (int i = 0; i < count; ++i)
        keysHeldAtUiRelease[i] = keysHeldAtUiRelease[i] && keys[i];
    return mouseButtons != 0 || anyGameActionDown(keysHeldAtUiRelease, count, pad);
}

} // namespace

bool checkAction(int action, const uint8_t* keys, int numKeys, GamePad* pad) { return isActionDown(action, keys, numKeys, pad); }

void updateGameKeys(const uint8_t* keys, int numKeys, GamePad* pad) {
    auto down = [&](int action) { return isActionDown(action, keys, numKeys, pad); };
    lookAxis = getActionValue(ACTION_LOOK_DOWN, keys, numKeys, pad) - getActionValue(ACTION_LOOK_UP, keys, numKeys, pad);
    updateAnalogStick(keys, numKeys, pad);
    // Opposite directions may both be set: the games sort that out as they always did.
    JoyD = uint8_t((down(ACTION_UP) ? kJoyUp : 0) | (down(ACTION_DOWN) ? kJoyDown : 0) | (down(ACTION_LEFT) ? kJoyLeft : 0) |
                   (down(ACTION_RIGHT) ? kJoyRight : 0) | (down(ACTION_RUN) ? kJoyRun : 0));
    Click = down(ACTION_ACTION) ? 1 : 0;
    // The later test wins: confirm over cancel over map.
    key = 0;
    if (down(ACTION_MAP))
        key = kKeyMap;
    if (down(ACTION_CANCEL))
        key = kKeyCancel;
    if (down(ACTION_CONFIRM))
        key = kKeyConfirm;
}

void finishInputPass(const uint8_t* keys, int numKeys, GamePad* pad, uint32_t mouseButtons) {
    // The options action acts once per press, whatever the UI does with the input.
    const bool optionsDown = checkAction(ACTION_OPTIONS, keys, numKeys, pad);
    if (optionsDown && !optionsActionWasDown && optionsActionHook)
        optionsActionHook();
    optionsActionWasDown = optionsDown;

    if (uiInputCaptureHook && uiInputCaptureHook()) {
        JoyD = Click = key = 0;
        waitForInputRelease = true;
        uiReleaseKeysTaken = false;
        gameInputBlocked = true;
        return; // the look axis and the stick keep the values of the last pass that read them
    }
    updateGameKeys(keys, numKeys, pad);
    // After the UI let go, nothing reaches the game until everything held then is released, so
    // the press that closed the options window never acts in the game; that press itself counts
    // as held too, or a close by F1 would unblock while F1 is still down.
    if (waitForInputRelease) {
        if (heldSinceUiRelease(keys, numKeys, pad, mouseButtons)) {
            JoyD = Click = key = 0;
            return;
        }
        waitForInputRelease = false;
    }
    gameInputBlocked = false;
}

bool isGameInputBlocked() { return gameInputBlocked; }
bool isGamepadActive() { return gamepadActive.load(); }
void clearWindowChangedFlag() { windowChanged = false; }
