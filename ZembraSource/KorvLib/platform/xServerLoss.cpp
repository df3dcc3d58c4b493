// The end of the program when the X server goes away (it was stopped, its ssh tunnel or remote
// desktop closed). Xlib's own answer prints a line and calls exit(1): the static destructors would
// then run under the game and render threads, and the log would not say why it ended.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Called by Xlib on the thread that found the connection broken; it must not return.
int endForLostXServer(Display* display) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) // another thread found it first and is ending the program
            pause();
    }
    forgetDisplay();
    const char* name = display ? DisplayString(display) : "";
    std::printf("[SDL] FATAL: The connection to the X server %s was lost\n", name);
    endWithError("Critical Error", "The connection to the display was lost.", std::string("lost the connection to the display ") + name,
                 "Its X server ended or could no longer be reached; start Zembra again once the display is back.");
}
#endif

} // namespace

void watchXServerConnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcasecmp(driver, "x11") == 0)
        XSetIOErrorHandler(endForLostXServer);
#endif
}
