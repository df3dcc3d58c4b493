// The main thread's event pass: window, keyboard, mouse, touch and controller events, then the
// game keys. The touch-made mouse events that land on the touch controls never reach the UI.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/touchControls.h"

#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> touchPointer{false};
std::atomic<bool> touchSeen{false};

// The keyboard as the game reads it for one pass: what is held, and every key pressed during the
// pass although already let go, so that a press shorter than a frame (a remote desktop's, a
// touchpad's, a tool's) still acts once.
std::array<uint8_t, SDL_NUM_SCANCODES> passKeys{};
std::array<bool, SDL_NUM_SCANCODES> gameKeysPressedInPass{};
// Return pressed with Alt switches full screen and is never a game key: it stays out of the
// game's keyboard until it is let go, also where a repeat or Alt's release comes first.
bool returnTakenByFullscreen = false;

bool isTouchMouse(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION: return e.motion.which == SDL_TOUCH_MOUSEID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.which == SDL_TOUCH_MOUSEID;
    default: return false;
    }
}

// Whether the UI sees the event; a touch-made press on the controls keeps its moves and its
// release from the UI.
bool routeToUi(const SDL_Event& e) {
    if (!isTouchMouse(e))
        return true;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        touchMouseCaptured = isTouchOnControls(float(e.button.x), float(e.button.y));
        return !touchMouseCaptured;
    case SDL_MOUSEMOTION: return !touchMouseCaptured && !isTouchOnControls(float(e.motion.x), float(e.motion.y));
    default: { // button up
        const bool wasCaptured = touchMouseCaptured;
        touchMouseCaptured = false;
        return !wasCaptured;
    }
    }
}

// A key pressed in this pass counts for the game even when already let go; Return with Alt is
// the full-screen key's.
void noteGameKeyPress(const SDL_Event& e) {
    if (e.type == SDL_KEYUP && e.key.keysym.scancode == SDL_SCANCODE_RETURN)
        returnTakenByFullscreen = false;
    if (e.type != SDL_KEYDOWN || unsigned(e.key.keysym.scancode) >= gameKeysPressedInPass.size())
        return;
    if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && !e.key.repeat)
        returnTakenByFullscreen = (e.key.keysym.mod & KMOD_ALT) != 0;
    if (e.key.keysym.scancode != SDL_SCANCODE_RETURN || !returnTakenByFullscreen)
        gameKeysPressedInPass[size_t(e.key.keysym.scancode)] = true;
}

// The full-screen key's Return reaches the UI neither: an open window would act on it too.
bool isFullscreenReturn(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_RETURN && returnTakenByFullscreen;
}

void useGamepad() {
    if (!gamepadActive.exchange(true)) {
        SDL_ShowCursor(SDL_DISABLE);
        hideTouchControls();
    }
}

void handleKeyDown(const SDL_Event& e) {
    const int scancode = e.key.keysym.scancode;
    if (scancode == backKeyScancode())
        handleTouchEvent(e);
    else
        hideTouchControls();
    if (e.key.repeat)
        return;
    if (scancode == SDL_SCANCODE_RETURN) {
        if (e.key.keysym.mod & KMOD_ALT)
            toggleFullscreen();
        return;
    }
    if (scancode == SDL_SCANCODE_F11) {
        toggleFullscreen();
        return;
    }
    if (keyDownHook)
        keyDownHook(scancode);
}

} // namespace

void handleInputEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: // the window's close request (its frame's button, Alt+F4)
        std::printf("[SDL] The window was asked to close: ending the program\n");
        quitGame();
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
            windowChanged = true;
        break;
    case SDL_KEYDOWN: handleKeyDown(e); break;
    case SDL_KEYUP:
        if (e.key.keysym.scancode == backKeyScancode())
            handleTouchEvent(e);
        break;
    case SDL_MOUSEMOTION:
        if (gamepadActive.exchange(false))
            SDL_ShowCursor(SDL_ENABLE);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.value < -8000 || e.caxis.value > 8000)
            useGamepad();
        break;
    case SDL_CONTROLLERBUTTONDOWN: useGamepad(); break;
    case SDL_CONTROLLERDEVICEADDED: controllerAdded(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: controllerRemoved(e.cdevice.which); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: handleTouchEvent(e); break;
    default: break;
    }
}

void pumpMainThreadEvents() {
    JoyD = Click = key = 0;
    updateTouchControls(uiInputCaptureHook && uiInputCaptureHook());
    beginUiEventPass();
    gameKeysPressedInPass.fill(false);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        noteGameKeyPress(event);
        const bool uiSees = routeToUi(event) && !isFullscreenReturn(event);
        if (uiSees)
            passEventToImGui(&event);
        if (isTouchMouse(event)) {
            hideMouseFromUi(!uiSees || touchMouseCaptured);
            touchPointer.store(true, std::memory_order_relaxed);
        } else if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            hideMouseFromUi(false);
            touchPointer.store(false, std::memory_order_relaxed);
        }
        if (event.type == SDL_FINGERDOWN)
            touchSeen.store(true, std::memory_order_relaxed);
        handleInputEvent(event);
    }
    int numKeys = 0;
    const uint8_t* held = SDL_GetKeyboardState(&numKeys);
    numKeys = std::clamp(numKeys, 0, int(passKeys.size()));
    passKeys.fill(0);
    std::copy_n(held, numKeys, passKeys.begin());
    for (size_t k = 0; k < passKeys.size(); ++k)
        passKeys[k] = uint8_t(passKeys[k] || gameKeysPressedInPass[k]);
    if (returnTakenByFullscreen)
        passKeys[SDL_SCANCODE_RETURN] = 0;
    const uint8_t* keys = passKeys.data();
    numKeys = int(passKeys.size());
    GamePad* pad = getOpenController();
    publishInputFrame(keys, numKeys, pad);
    finishInputPass(keys, numKeys, pad, SDL_GetMouseState(nullptr, nullptr));
}

bool isTouchPointer() { return touchPointer.load(std::memory_order_relaxed); }

bool wasTouchInputSeen() { return touchSeen.load(std::memory_order_relaxed); }

void setTouchPointer(bool touch) { touchPointer.store(touch, std::memory_order_relaxed); }
