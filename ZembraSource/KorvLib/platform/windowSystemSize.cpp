// The window's size as the window system has it. In full screen the windowing library takes the
// display's size for the window's, whether or not the window manager made it so: an X server without
// one (or a manager that refuses) leaves the window as it was. Back out of full screen it keeps that
// size, or the one it asked for, until the server reports a change, which an unchanged window never
// does. On X11 the server is asked once for each window; from then on its ConfigureNotify events,
// which follow every resize and every mode switch that changes the window, keep the size. A frame
// never waits for a reply of the server (a round trip costs a frame's time over a remote display).
#include "platform/mainThread.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The size of one window as the server last told it (main thread).
struct ServerSize {
    uint32_t windowId = 0; // the windowing library's id (0: none asked yet)
    ::Window xWindow = 0;
    unsigned long askedSerial = 0; // events the server sent before the answer are older than it
    int width = 0, height = 0;
};
ServerSize serverSize;

// Every X event passes here as the windowing library takes it from the server (main thread).
int SDLCALL followWindowSystem(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT || !event->syswm.msg || event->syswm.msg->subsystem != SDL_SYSWM_X11)
        return 1;
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (x.type == ConfigureNotify && serverSize.windowId != 0 && x.xconfigure.window == serverSize.xWindow &&
        x.xany.serial >= serverSize.askedSerial && x.xconfigure.width > 0 && x.xconfigure.height > 0) {
        serverSize.width = x.xconfigure.width;
        serverSize.height = x.xconfigure.height;
    } else if (x.type == PropertyNotify && x.xproperty.atom == XA_RESOURCE_MANAGER &&
               x.xproperty.window == DefaultRootWindow(x.xany.display)) {
        forgetDesktopDpi(); // the desktop's resources changed (xrdb, a new scale in the settings)
    }
    return 1;
}
#endif

} // namespace

bool watchWindowSystem(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Watching since the windowing library's events started (they start again after a new start
    // of its video part, on a new connection).
    if (!window || SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) == SDL_ENABLE)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_DelEventWatch(followWindowSystem, nullptr);
    SDL_AddEventWatch(followWindowSystem, nullptr);
    // The desktop's resources are a property of the root window, whose changes the server sends
    // only to those who ask for them.
    Display* display = info.info.x11.display;
    XWindowAttributes root;
    if (XGetWindowAttributes(display, DefaultRootWindow(display), &root))
        XSelectInput(display, DefaultRootWindow(display), root.your_event_mask | PropertyChangeMask);
    forgetDesktopDpi();
    return true;
#else
    (void)window;
    return false;
#endif
}

bool askWindowSystemSize(SDL_Window* window, int* width, int* height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || SDL_strcmp(driver, "x11") != 0)
        return false;
    const uint32_t id = SDL_GetWindowID(window);
    if (watchWindowSystem(window) || id != serverSize.windowId) { // a window not asked about yet: once
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return false;
        Display* display = info.info.x11.display;
        const unsigned long serial = NextRequest(display);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || attributes.width < 1 || attributes.height < 1)
            return false;
        serverSize = {id, info.info.x11.window, serial, attributes.width, attributes.height};
    }
    *width = serverSize.width;
    *height = serverSize.height;
    return true;
#else
    (void)window, (void)width, (void)height;
    return false;
#endif
}
