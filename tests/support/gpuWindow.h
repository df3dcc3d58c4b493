// A hidden OpenGL window with the rendering library started on it, rendering on the calling thread;
// the library stops and the window closes when it goes. SDL's video stays up, as in the game:
// shutting it down unloads the GL driver, and the leak checker could then no longer tell its
// lifetime allocations from ours. Header only: the programs that use it link the rendering library
// and SDL, the support library does not.
#pragma once
#include "gpu/gpu.h"
#include "support/glDriver.h"

#include <SDL2/SDL.h>

#include <string>

class GpuWindow {
public:
    GpuWindow() = default;
    ~GpuWindow() { close(); }
    GpuWindow(const GpuWindow&) = delete;
    GpuWindow& operator=(const GpuWindow&) = delete;

    // Opens a width x height window and starts the library on it with `settings` (their window and
    // size filled in here); false, with the reason in `error`, when either fails.
    bool open(uint16_t width, uint16_t height, gpu::Init settings = {}) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return fail(std::string("no video driver: ") + SDL_GetError());
        startGlDriverOnce();
        gpu::setWindowAttributes();
        window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return fail(std::string("no OpenGL window: ") + SDL_GetError());
        settings.window = window;
        settings.width = width;
        settings.height = height;
        started = gpu::init(settings);
        return started || fail("the rendering library did not start");
    }
    // Stops the library and closes the window (also done when the object goes).
    void close() {
        if (started)
            gpu::shutdown();
        started = false;
        if (window)
            SDL_DestroyWindow(window);
        window = nullptr;
    }
    bool isOpen() const { return started; }

    SDL_Window* window = nullptr;
    std::string error;

private:
    bool fail(const std::string& reason) {
        error = reason;
        return false;
    }
    bool started = false;
};
