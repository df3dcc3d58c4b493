// The frame that the window manager puts round a window (title bar and borders), asked for before
// the window is shown, so that the whole window, frame included, can be fitted on the display; and,
// for the game window, the frame the manager tells later. The manager places a new window's frame
// where the window was asked to be: a window fitted without its frame would have its foot under the
// display's edge.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Whether a window manager runs: it alone takes the root window's structure requests.
bool managerRuns(Display* display) {
    XWindowAttributes root;
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// Whether the running window manager says it does what the atom names (in the list it keeps on the
// root window, which a manager that ended may leave behind).
bool managerSays(Display* display, const char* name) {
    if (!managerRuns(display))
        return false;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom wanted = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    if (data)
        XFree(data);
    return found;
}

// Whether the running window manager says it answers a request for a window's frame extents.
bool managerTellsFrames(Display* display) { return managerSays(display, "_NET_REQUEST_FRAME_EXTENTS"); }

// The connection and the X window of a window of the X11 driver; false elsewhere.
bool readX11Window(SDL_Window* window, Display** display, ::Window* xWindow) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || SDL_strcmp(driver, "x11") != 0)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *xWindow = info.info.x11.window;
    return true;
}

bool readFrameExtents(Display* display, ::Window window, Atom extents, WindowFrame* frame) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool read = false;
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_CARDINAL && format == 32 && count == 4) {
        const long* values = reinterpret_cast<const long*>(data); // left, right, top, bottom
        // A frame wider than a display is no frame that can be fitted round anything.
        auto side = [](long v) { return v >= 0 && v <= 4096 ? int(v) : 0; };
        *frame = {side(values[0]), side(values[1]), side(values[2]), side(values[3])};
        read = true;
    }
    if (data)
        XFree(data);
    return read;
}

struct FrameAnswer {
    ::Window window;
    Atom extents;
};

Bool isFrameAnswer(Display*, XEvent* event, XPointer argument) {
    const FrameAnswer* answer = reinterpret_cast<const FrameAnswer*>(argument);
    return event->type == PropertyNotify && event->xproperty.window == answer->window &&
           event->xproperty.atom == answer->extents;
}

FrameAnswer followed{0, None}; // the window whose frame is followed (main thread)
#endif
WindowFrame toldFrame; // the latest frame its manager told

#if defined(SDL_VIDEO_DRIVER_X11)
// Every X event passes here as the windowing library takes it from the server (main thread). The
// manager sets the property when it frames the window: also a manager started after the program,
// or one that answered the request too late.
int SDLCALL noteFrameChange(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT || !event->syswm.msg || event->syswm.msg->subsystem != SDL_SYSWM_X11)
        return 1;
    XEvent& x = event->syswm.msg->msg.x11.event;
    WindowFrame frame;
    if (followed.window == 0 || !isFrameAnswer(x.xany.display, &x, XPointer(&followed)) ||
        x.xproperty.state != PropertyNewValue || !readFrameExtents(x.xany.display, followed.window, followed.extents, &frame))
        return 1;
    // In full screen the manager takes the frame away; the frame of the window in a window stays.
    if (frame == WindowFrame{} && isWindowFullscreen())
        return 1;
    toldFrame = frame;
    return 1;
}
#endif

} // namespace

bool askWindowFrame(SDL_Window* window, WindowFrame* frame) {
    *frame = {};
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (!readX11Window(window, &display, &xWindow))
        return false;
    if (!managerTellsFrames(display))
        return false; // no window manager, or one that puts no frame or does not tell it
    const FrameAnswer answer{xWindow, XInternAtom(display, "_NET_FRAME_EXTENTS", False)};
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xWindow, &attributes))
        return false;
    XSelectInput(display, xWindow, attributes.your_event_mask | PropertyChangeMask);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    // The manager answers by setting the property. One that says it answers but does not is not
    // waited for beyond a second: the window then opens as if it had no frame.
    XEvent event;
    for (Uint32 start = SDL_GetTicks(); !XCheckIfEvent(display, &event, isFrameAnswer, XPointer(&answer));) {
        const Uint32 spent = SDL_GetTicks() - start;
        if (spent >= 1000)
            return readFrameExtents(display, xWindow, answer.extents, frame);
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, int(1000 - spent));
    }
    return readFrameExtents(display, xWindow, answer.extents, frame);
#else
    (void)window;
    return false;
#endif
}

void followWindowFrame(SDL_Window* window, const WindowFrame& known) {
    toldFrame = known;
#if defined(SDL_VIDEO_DRIVER_X11)
    followed = {0, None};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver || SDL_strcmp(driver, "x11") != 0)
        return;
    watchWindowSystem(window); // the server's events reach the watches from here on
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) != SDL_ENABLE || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes))
        return;
    XSelectInput(display, info.info.x11.window, attributes.your_event_mask | PropertyChangeMask);
    followed = {info.info.x11.window, XInternAtom(display, "_NET_FRAME_EXTENTS", False)};
    SDL_DelEventWatch(noteFrameChange, nullptr);
    SDL_AddEventWatch(noteFrameChange, nullptr);
#endif
}

WindowFrame knownWindowFrame() { return toldFrame; }

FullscreenWay askFullscreenWay(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xWindow = 0;
    if (readX11Window(window, &display, &xWindow)) {
        if (!managerRuns(display))
            return FullscreenWay::ByTheProgram;
        if (!managerSays(display, "_NET_WM_STATE_FULLSCREEN"))
            return FullscreenWay::Unavailable;
    }
#else
    (void)window;
#endif
    return FullscreenWay::ByTheSystem;
}
