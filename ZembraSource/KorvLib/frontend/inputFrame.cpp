// The event pass's copy of the keyboard and of the open controller, for the game thread.
#include "frontend/frontend.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>

namespace {
// Keeps one snapshot of the input behind a mutex. publishInputFrame gathers the state into a local
// frame and setInputFrame swaps it in whole, so a reader of getInputFrame gets its own copy and
// never a half-written one.
std::mutex frameLock;
ControllerFrameState lastFrame;
} // namespace

void publishInputFrame(const uint8_t* keys, int numKeys, _SDL_GameController* pad) {
    ControllerFrameState frame;
    if (keys)
        std::copy_n(keys, std::clamp(numKeys, 0, kFrameKeyCount), frame.keys);
    if (pad) {
        frame.controllerOpen = true;
        frame.controllerType = int32_t(SDL_GameControllerGetType(pad));
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < kFramePadButtonCount; ++b)
            frame.buttons[b] = SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b)) != 0;
        // SDL axes run from -32768 to 32767, so full negative travel gives slightly less than -1.
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX && a < kFramePadAxisCount; ++a)
            frame.axes[a] = float(SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(a))) / 32767.0f;
    }
    setInputFrame(frame);
}

ControllerFrameState getInputFrame() {
    std::lock_guard<std::mutex> hold(frameLock);
    return lastFrame;
}

void setInputFrame(const ControllerFrameState& frame) {
    std::lock_guard<std::mutex> hold(frameLock);
    lastFrame = frame;
}
