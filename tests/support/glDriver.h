// The GL driver, started once per test process with the leak checker looking away. Mesa's llvmpipe
// keeps a few buffers of its own start-up where the checker cannot find them (the processor's cache
// topology, on AMD Zen processors), and its frames carry no frame pointers, so the report names no
// library a suppression could match. They are allocated once, whatever the test does afterwards;
// starting the driver here keeps them out of every test's report and leaves the tests' own code
// checked. Header only, as support/gpuWindow.h.
#pragma once
#include <SDL2/SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZEMBRA_TEST_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ZEMBRA_TEST_LEAK_CHECKER 1
#endif
#endif
#ifdef ZEMBRA_TEST_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

// Call once the video part is up, before the first OpenGL window; later calls do nothing. The
// library stays loaded for the process, as in the game, which never unloads it.
inline void startGlDriverOnce() {
    static bool started = false;
    if (started || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
#ifdef ZEMBRA_TEST_LEAK_CHECKER
    __lsan_disable();
#endif
    started = SDL_GL_LoadLibrary(nullptr) == 0;
#ifdef ZEMBRA_TEST_LEAK_CHECKER
    __lsan_enable();
#endif
}
