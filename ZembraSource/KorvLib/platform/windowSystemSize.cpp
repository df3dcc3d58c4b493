// The window's size as the window system has it. In full screen the windowing library takes the
// display's size for the window's, whether or not the window manager made it so: an X server without
// one (or a manager that refuses) leaves the window as it was. Back out of full screen it keeps that
// size, or the one it asked for, until the server reports a change, which an unchanged window never
// does. On X11 the server is asked, in either mode.
#include "platform/mainThread.h"

#include <SDL.h>
#include <SDL_syswm.h>

bool askWindowSystemSize(SDL_Window* window, int* width, int* height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) || attributes.width < 1 ||
        attributes.height < 1)
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
#else
    (void)window, (void)width, (void)height;
    return false;
#endif
}
