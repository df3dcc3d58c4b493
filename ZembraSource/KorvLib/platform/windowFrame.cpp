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

// Whether the list of atoms that the window's property `list` holds has the atom `name`.
bool atomListHas(Display* display, ::Window window, const char* list, const char* name) {
    const Atom property = XInternAtom(display, list, False);
    const Atom wanted = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    if (data)
        XFree(data);
    return found;
}

// Whether the running window manager says it does what the atom names (in the list it keeps on the
// root window, which a manager that ended may leave behind).
bool managerSays(Display* display, const char* name) {
    return managerRuns(display) && atomListHas(display, DefaultRootWindow(display), "_NET_SUPPORTED", name);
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

// The window whose frame and place are followed, as the server's events tell them (main thread).
struct FollowedWindow {
    FrameAnswer answer{0, None};
    Atom workArea = None;
    ::Window parent = 0;          // the root, or the frame of the manager that took it
    int inParentX = 0, inParentY = 0;
    bool framesLearnt = false;    // its manager tells no frame: it is read from where it put the window
    bool placeKnown = false;
    int x = 0, y = 0;             // its place on the screen as last told or read
    WindowChanges changes;
    bool reframing = false;       // framed anew since the last look, from the place below
    int xBefore = 0, yBefore = 0;
};
FollowedWindow followed;
#endif
WindowFrame toldFrame; // the latest frame its manager told

#if defined(SDL_VIDEO_DRIVER_X11)
// The place the window had before its manager (a new one, or one that changed its frame) moved it.
void noteReframing() {
    ++followed.changes.framings;
    if (followed.reframing || !followed.placeKnown)
        return;
    followed.reframing = true;
    followed.xBefore = followed.x;
    followed.yBefore = followed.y;
}

// A manager that tells no frame put the window somewhere in its top window: the frame is the rest of
// that window round it (its border included).
bool learnFrameFromParent(Display* display, ::Window window, WindowFrame* frame) {
    ::Window root = 0, parent = 0, top = window, *children = nullptr;
    unsigned int count = 0;
    for (::Window at = window; XQueryTree(display, at, &root, &parent, &children, &count); at = parent) {
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    XWindowAttributes own, outer;
    ::Window child = 0;
    int x = 0, y = 0;
    if (top == window || !XGetWindowAttributes(display, window, &own) || !XGetWindowAttributes(display, top, &outer) ||
        !XTranslateCoordinates(display, window, top, 0, 0, &x, &y, &child))
        return false;
    const int border = outer.border_width, width = outer.width + 2 * border, height = outer.height + 2 * border;
    x += border;
    y += border;
    *frame = {x, width - own.width - x, y, height - own.height - y};
    return frame->left >= 0 && frame->right >= 0 && frame->top >= 0 && frame->bottom >= 0;
}

// Whether the manager has the window in full screen now (its state on the window), also while the
// program has already asked it back: its frame is then taken away.
bool managerHasItFullscreen(Display* display) {
    return atomListHas(display, followed.answer.window, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
}

// A frame of nothing told for a window in a manager's frame: the manager took its decorations away
// (openbox's Un/Decorate, a window that asks for none) where the window fills that frame; a manager
// that is being replaced tells it for a moment round a window still framed.
bool frameOfNothingHolds(Display* display) {
    WindowFrame held;
    return !managerHasItFullscreen(display) && learnFrameFromParent(display, followed.answer.window, &held) &&
           held == WindowFrame{};
}

// Where the window is now (a round trip, on an event that may have changed it): a new parent (a
// manager took it, or let it go as it ended) or a new place in the same frame is a framing, whose
// move is its manager's. The frame of a manager that tells none is learnt here.
void readParentAndPlace(Display* display, bool framedHere) {
    ::Window root = 0, parent = 0, *children = nullptr, child = 0;
    unsigned int count = 0;
    if (!XQueryTree(display, followed.answer.window, &root, &parent, &children, &count))
        return;
    if (children)
        XFree(children);
    if (parent != followed.parent) {
        followed.parent = parent;
        followed.framesLearnt = parent != root && !managerTellsFrames(display);
        framedHere = true;
    }
    // Moved inside its manager's frame, whatever event is read now: the frame round it changed. A
    // manager letting it go (restarted, replaced) first puts it at its frame's corner, and this read
    // may come before the events that tell so: the place it had is the one before the reframing.
    XWindowAttributes own;
    if (parent != root && XGetWindowAttributes(display, followed.answer.window, &own)) {
        framedHere = framedHere || own.x != followed.inParentX || own.y != followed.inParentY;
        followed.inParentX = own.x;
        followed.inParentY = own.y;
    }
    if (framedHere)
        noteReframing();
    WindowFrame frame;
    if (framedHere && followed.framesLearnt && learnFrameFromParent(display, followed.answer.window, &frame))
        toldFrame = frame;
    // A frame of nothing told before the manager had made its frame the window's size.
    if (framedHere && !followed.framesLearnt && parent != root && !isWindowFullscreen() &&
        readFrameExtents(display, followed.answer.window, followed.answer.extents, &frame) && frame == WindowFrame{} &&
        frameOfNothingHolds(display))
        toldFrame = frame;
    int x = 0, y = 0;
    if (XTranslateCoordinates(display, followed.answer.window, root, 0, 0, &x, &y, &child)) {
        followed.placeKnown = true;
        followed.x = x;
        followed.y = y;
    }
}

// Every X event passes here as the windowing library takes it from the server, before the library
// acts on it (main thread); the library itself takes a window's ReparentNotify away behind the
// UnmapNotify before it. The manager sets the frame property when it frames the window: also a
// manager started after the program, one started again (with the same values as the one before), or
// one that answered the request too late.
int SDLCALL noteFrameChange(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT || !event->syswm.msg || event->syswm.msg->subsystem != SDL_SYSWM_X11 ||
        followed.answer.window == 0)
        return 1;
    XEvent& x = event->syswm.msg->msg.x11.event;
    Display* display = x.xany.display;
    const ::Window root = DefaultRootWindow(display);
    if (x.type == PropertyNotify && x.xproperty.window == root && x.xproperty.atom == followed.workArea) {
        ++followed.changes.areas;
    } else if ((x.type == ReparentNotify && x.xreparent.window == followed.answer.window) ||
               (x.type == UnmapNotify && x.xunmap.window == followed.answer.window)) {
        readParentAndPlace(display, false);
    } else if (x.type == ConfigureNotify && x.xconfigure.window == followed.answer.window) {
        if (x.xconfigure.send_event) { // its place on the screen, as its manager tells it
            followed.changes.moves += !followed.placeKnown || x.xconfigure.x != followed.x || x.xconfigure.y != followed.y;
            followed.placeKnown = true;
            followed.x = x.xconfigure.x;
            followed.y = x.xconfigure.y;
            return 1;
        }
        // Its place in its parent: on the root its place on the screen; in a manager's frame, a new
        // one is a change of the frame round it.
        const bool inFrame = followed.parent != root, movedInFrame = x.xconfigure.x != followed.inParentX || x.xconfigure.y != followed.inParentY;
        followed.inParentX = x.xconfigure.x;
        followed.inParentY = x.xconfigure.y;
        if (inFrame || movedInFrame) {
            const int wasX = followed.x, wasY = followed.y;
            const bool known = followed.placeKnown;
            readParentAndPlace(display, inFrame && movedInFrame);
            followed.changes.moves += followed.parent == root && (!known || wasX != followed.x || wasY != followed.y);
        }
    } else if (isFrameAnswer(display, &x, XPointer(&followed.answer)) && x.xproperty.state == PropertyNewValue) {
        WindowFrame frame;
        if (!readFrameExtents(display, followed.answer.window, followed.answer.extents, &frame))
            return 1;
        // In full screen the manager takes the frame away; the frame of the window in a window stays.
        if (frame == WindowFrame{} && (isWindowFullscreen() || (followed.parent != root && !frameOfNothingHolds(display))))
            return 1;
        noteReframing();
        readParentAndPlace(display, false);
        toldFrame = frame;
        followed.framesLearnt = false;
    }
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
    followed = {};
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
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) ||
        !XQueryTree(display, info.info.x11.window, &root, &parent, &children, &count))
        return;
    if (children)
        XFree(children);
    XSelectInput(display, info.info.x11.window, attributes.your_event_mask | PropertyChangeMask);
    followed.answer = {info.info.x11.window, XInternAtom(display, "_NET_FRAME_EXTENTS", False)};
    followed.workArea = XInternAtom(display, "_NET_WORKAREA", False);
    followed.parent = parent;
    followed.inParentX = attributes.x;
    followed.inParentY = attributes.y;
    ::Window child = 0;
    followed.placeKnown = XTranslateCoordinates(display, info.info.x11.window, root, 0, 0, &followed.x, &followed.y, &child);
    SDL_DelEventWatch(noteFrameChange, nullptr);
    SDL_AddEventWatch(noteFrameChange, nullptr);
#endif
}

WindowFrame knownWindowFrame() { return toldFrame; }

WindowChanges readWindowChanges() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return followed.changes;
#else
    return {};
#endif
}

bool takePlaceBeforeReframing(int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const bool reframed = followed.reframing;
    followed.reframing = false;
    *x = followed.xBefore;
    *y = followed.yBefore;
    return reframed;
#else
    (void)x, (void)y;
    return false;
#endif
}

void readWindowPlace(SDL_Window* window, bool askServer, int* x, int* y) {
    SDL_GetWindowPosition(window, x, y);
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xWindow = 0, child = 0;
    if (!readX11Window(window, &display, &xWindow))
        return;
    if (xWindow != followed.answer.window) {
        if (askServer)
            XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), 0, 0, x, y, &child);
        return;
    }
    // The followed window: a manager met on the way (its events not taken yet) is a framing.
    if (askServer || !followed.placeKnown)
        readParentAndPlace(display, false);
    if (followed.placeKnown) {
        *x = followed.x;
        *y = followed.y;
    }
#else
    (void)askServer;
#endif
}

bool isWindowShown(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    ::Window xWindow = 0;
    XWindowAttributes attributes;
    if (readX11Window(window, &display, &xWindow) && XGetWindowAttributes(display, xWindow, &attributes))
        return attributes.map_state == IsViewable;
#else
    (void)window;
#endif
    return true;
}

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
