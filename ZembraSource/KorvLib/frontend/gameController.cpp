// The one open game controller: opened at the start of a game and on hot-plug, rumbled from the
// game thread, closed on removal and at quit. The lock keeps a rumble from reaching a controller
// that the main thread has just closed.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

std::mutex controllerLock;
SDL_GameController* openController = nullptr;
bool controllerOpen = false;

// Inside the lock: opens the first connected gamepad, if any.
void openFirstConnected() {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (!SDL_IsGameController(index))
            continue;
        SDL_GameController* pad = SDL_GameControllerOpen(index);
        if (!pad)
            continue; // nothing is logged for a failed open
        openController = pad;
        controllerOpen = true;
        const char* name = SDL_GameControllerName(pad);
        std::printf("[INP] Controller connected: %s\n", escapeControlCharacters(name ? name : "").c_str());
        return;
    }
}

void closeOpen() {
    if (openController)
        SDL_GameControllerClose(openController);
    openController = nullptr;
    controllerOpen = false;
}

} // namespace

void startControllerSupport() {
    startGameControllers(); // a failure is met again by openFirstController
}

void openFirstController() {
    if (!startGameControllers())
        return;
    std::lock_guard<std::mutex> hold(controllerLock);
    if (!controllerOpen)
        openFirstConnected();
}

void closeController() {
    std::lock_guard<std::mutex> hold(controllerLock);
    closeOpen();
}

GamePad* getOpenController() {
    std::lock_guard<std::mutex> hold(controllerLock);
    return controllerOpen ? openController : nullptr;
}

void controllerAdded(int deviceIndex) {
    std::lock_guard<std::mutex> hold(controllerLock);
    if (controllerOpen)
        return; // the open one stays
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad)
        return;
    openController = pad;
    controllerOpen = true;
    const char* name = SDL_GameControllerName(pad);
    std::printf("[INP] Controller connected: %s\n", escapeControlCharacters(name ? name : "").c_str());
}

void controllerRemoved(int instanceId) {
    std::lock_guard<std::mutex> hold(controllerLock);
    if (!controllerOpen)
        return;
    // Only the open controller's removal closes it; another one still connected takes over, so
    // that unplugging a second pad never leaves the player without one.
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(openController);
    if (joystick && SDL_JoystickGetAttached(joystick) && SDL_JoystickInstanceID(joystick) != instanceId)
        return;
    closeOpen();
    std::printf("[INP] Controller disconnected\n");
    openFirstConnected();
}

void rumbleController(float low, float high, int milliseconds) {
    if (!loadSharedOption(getControllerSettings().vibration))
        return;
    std::lock_guard<std::mutex> hold(controllerLock);
    if (!controllerOpen)
        return;
    const auto strength = [](float v) { return Uint16(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    SDL_GameControllerRumble(openController, strength(low), strength(high), Uint32(std::max(milliseconds, 0)));
}
