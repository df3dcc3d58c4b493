// What a desktop runs beside a program, in its plainest form, for the tests that watch how the
// program's window fares (support/desktopSession.h runs it on the display named in DISPLAY):
//   desktopStandIn manager tells [<ms>]   a window manager that puts every top-level window in a
//                                  frame of its own (a 24-row title bar, 5 columns and rows on the
//                                  other sides) and tells that frame as the desktop conventions ask
//                                  (_NET_FRAME_EXTENTS, _NET_REQUEST_FRAME_EXTENTS)
//   desktopStandIn manager silent [<ms>]  one that puts them under a 20-row title bar and says
//                                  nothing of it, as twm does
//   desktopStandIn panel <rows> [top]  a panel along the screen's foot (or top) that keeps <rows>
//                                  rows for itself (_NET_WM_STRUT_PARTIAL), as a desktop's task bar does
// A manager started while windows are shown takes them, as a manager restarted after a crash does,
// and as openbox does: it hides each one in a frame made at the screen's corner, says it is ready,
// holds that for <ms> milliseconds, then puts the frame where the window was, which moves the window
// by its title bar, and shows it. It keeps the windows in its save set, so that its end (a crash,
// kill -9) leaves them on the screen. On SIGUSR1 it leaves the screen as openbox does when it is
// restarted or replaced: it hides each window, shrinks the frame round it to nothing and says so
// (_NET_FRAME_EXTENTS of zeros, where it tells frames), holds that for <ms> milliseconds (the moment a
// loaded machine stretches), then puts the window on the root at the frame's corner, shows it and
// ends. Each writes "ready" on its standard output once it does its work, and runs until it is ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

struct Frame {
    int left, right, top, bottom;
};

struct Managed {
    ::Window frame;
    int x, y;               // the frame's corner on the screen
    unsigned width, height; // the window's own size
};

struct Manager {
    Display* display = nullptr;
    ::Window root = 0;
    bool tells = false;
    Frame sides{};
    Atom frameExtents = None;
    std::map<::Window, Managed> windows; // by the program's window
};

int refused = 0; // the error code of the last refused request

int noteError(Display*, XErrorEvent* error) {
    refused = error->error_code;
    return 0;
}

void tellFrame(Manager& m, ::Window window) {
    const long extents[4] = {m.sides.left, m.sides.right, m.sides.top, m.sides.bottom};
    XChangeProperty(m.display, window, m.frameExtents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
}

// The window's place and size as the conventions tell a framed window (ICCCM 4.1.5): on the screen.
void tellPlace(Manager& m, ::Window window, const Managed& w) {
    XEvent told{};
    told.xconfigure.type = ConfigureNotify;
    told.xconfigure.display = m.display;
    told.xconfigure.event = window;
    told.xconfigure.window = window;
    told.xconfigure.x = w.x + m.sides.left;
    told.xconfigure.y = w.y + m.sides.top;
    told.xconfigure.width = int(w.width);
    told.xconfigure.height = int(w.height);
    XSendEvent(m.display, window, False, StructureNotifyMask, &told);
}

void placeFrame(Manager& m, ::Window window, const Managed& w) {
    XMoveResizeWindow(m.display, w.frame, w.x, w.y, w.width + unsigned(m.sides.left + m.sides.right),
                      w.height + unsigned(m.sides.top + m.sides.bottom));
    tellPlace(m, window, w);
}

// The window hidden in a new frame at the screen's corner, at the frame's corner, as openbox takes a
// window: its place is kept for placeFrameAndShow. False where it is no window to frame.
bool hideInNewFrame(Manager& m, ::Window window) {
    XWindowAttributes attributes;
    if (m.windows.count(window) || !XGetWindowAttributes(m.display, window, &attributes) || attributes.override_redirect)
        return false;
    Managed w{0, attributes.x, attributes.y, unsigned(attributes.width), unsigned(attributes.height)};
    w.frame = XCreateSimpleWindow(m.display, m.root, 0, 0, w.width, w.height, 0, 0, 0x808080);
    XSelectInput(m.display, w.frame, SubstructureNotifyMask | SubstructureRedirectMask);
    XAddToSaveSet(m.display, window);
    XSetWindowBorderWidth(m.display, window, 0);
    XUnmapWindow(m.display, window);
    XReparentWindow(m.display, window, w.frame, 0, 0);
    m.windows[window] = w;
    return true;
}

// The frame's corner at the window's place (a new window's place is where its program asked its
// frame to go), the window in it under the title bar, and both shown.
void placeFrameAndShow(Manager& m, ::Window window) {
    const Managed& w = m.windows[window];
    XMoveResizeWindow(m.display, w.frame, w.x, w.y, w.width + unsigned(m.sides.left + m.sides.right),
                      w.height + unsigned(m.sides.top + m.sides.bottom));
    XMoveWindow(m.display, window, m.sides.left, m.sides.top);
    if (m.tells)
        tellFrame(m, window);
    XMapWindow(m.display, window);
    XMapWindow(m.display, w.frame);
    tellPlace(m, window, w);
}

void configure(Manager& m, const XConfigureRequestEvent& asked) {
    auto managed = m.windows.find(asked.window);
    if (managed == m.windows.end()) {
        XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above, asked.detail};
        XConfigureWindow(m.display, asked.window, unsigned(asked.value_mask) & ~unsigned(CWSibling | CWStackMode), &changes);
        return;
    }
    // The frame's corner goes where the window is asked to be (north-west gravity).
    Managed& w = managed->second;
    if (asked.value_mask & CWX)
        w.x = asked.x;
    if (asked.value_mask & CWY)
        w.y = asked.y;
    if (asked.value_mask & CWWidth)
        w.width = unsigned(asked.width);
    if (asked.value_mask & CWHeight)
        w.height = unsigned(asked.height);
    XResizeWindow(m.display, asked.window, w.width, w.height);
    placeFrame(m, asked.window, w);
}

volatile sig_atomic_t leaveAsked = 0;

void askToLeave(int) { leaveAsked = 1; }

// Leaves the screen as openbox does when it is restarted or replaced, the frames' last moment held
// for `holdMs`.
[[noreturn]] void leave(Manager& m, int holdMs) {
    for (auto& [window, w] : m.windows) {
        XUnmapWindow(m.display, window);
        XMoveResizeWindow(m.display, w.frame, w.x, w.y, w.width, w.height);
        XMoveWindow(m.display, window, 0, 0);
        const long none[4] = {0, 0, 0, 0};
        if (m.tells)
            XChangeProperty(m.display, window, m.frameExtents, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(none), 4);
    }
    XSync(m.display, False);
    usleep(useconds_t(holdMs) * 1000);
    for (auto& [window, w] : m.windows) {
        XReparentWindow(m.display, window, m.root, w.x, w.y);
        XMapWindow(m.display, window);
        XRemoveFromSaveSet(m.display, window);
    }
    XSync(m.display, False);
    _exit(0);
}

[[noreturn]] void manage(bool tells, int holdMs) {
    Manager m;
    m.display = XOpenDisplay(nullptr);
    if (!m.display)
        _exit(2);
    m.root = DefaultRootWindow(m.display);
    m.tells = tells;
    m.sides = tells ? Frame{5, 5, 24, 5} : Frame{0, 0, 20, 0};
    m.frameExtents = XInternAtom(m.display, "_NET_FRAME_EXTENTS", False);
    const Atom request = XInternAtom(m.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    XSetErrorHandler(noteError);
    // The manager before it may still be leaving the screen (its connection is closed as the server
    // gets to it): asked again until the screen is free.
    for (int attempt = 0;; ++attempt) {
        refused = 0;
        XSelectInput(m.display, m.root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(m.display, False);
        if (refused == 0)
            break;
        if (attempt == 2000)
            _exit(3);
        usleep(10 * 1000);
    }
    if (tells) {
        const ::Window check = XCreateSimpleWindow(m.display, m.root, -10, -10, 1, 1, 0, 0, 0);
        const Atom supporting = XInternAtom(m.display, "_NET_SUPPORTING_WM_CHECK", False);
        const Atom supported[] = {request, m.frameExtents, supporting};
        XChangeProperty(m.display, m.root, XInternAtom(m.display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(supported), 3);
        for (::Window on : {m.root, check})
            XChangeProperty(m.display, on, supporting, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&check), 1);
    }
    // The windows already shown, as a manager started again finds them: hidden in their new frames
    // for a moment, as on a loaded machine.
    XGrabServer(m.display);
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> taken;
    if (XQueryTree(m.display, m.root, &rootReturn, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m.display, children[i], &attributes) && attributes.map_state == IsViewable &&
                hideInNewFrame(m, children[i]))
                taken.push_back(children[i]);
        }
        if (children)
            XFree(children);
    }
    XUngrabServer(m.display);
    XSync(m.display, False);
    signal(SIGUSR1, askToLeave);
    std::printf("ready\n");
    std::fflush(stdout);
    if (!taken.empty())
        usleep(useconds_t(holdMs) * 1000);
    for (::Window window : taken)
        placeFrameAndShow(m, window);
    XSync(m.display, False);
    for (;;) {
        if (leaveAsked)
            leave(m, holdMs);
        if (!XPending(m.display)) {
            pollfd connection{ConnectionNumber(m.display), POLLIN, 0};
            poll(&connection, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(m.display, &event);
        if (event.type == MapRequest) {
            if (hideInNewFrame(m, event.xmaprequest.window))
                placeFrameAndShow(m, event.xmaprequest.window);
            XMapWindow(m.display, event.xmaprequest.window); // framed before, and shown again
        } else if (event.type == ConfigureRequest) {
            configure(m, event.xconfigurerequest);
        } else if (event.type == ClientMessage && event.xclient.message_type == request && tells) {
            tellFrame(m, event.xclient.window);
        } else if (event.type == DestroyNotify && m.windows.count(event.xdestroywindow.window)) {
            XDestroyWindow(m.display, m.windows[event.xdestroywindow.window].frame);
            m.windows.erase(event.xdestroywindow.window);
        }
        XFlush(m.display);
    }
}

[[noreturn]] void showPanel(int rows, bool atTheTop) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        _exit(2);
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    const int y = atTheTop ? 0 : height - rows;
    const ::Window panel = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, y, unsigned(width), unsigned(rows), 0, 0,
                                               0x404040);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom; then the start and end of each side's stretch
    const long strut[12] = {0, 0, atTheTop ? rows : 0, atTheTop ? 0 : rows, 0, 0, 0, 0, 0, width - 1, 0, width - 1};
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = 0;
    hints.y = y;
    hints.width = width;
    hints.height = rows;
    XSetWMNormalHints(display, panel, &hints);
    XMapWindow(display, panel);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

} // namespace

int main(int argc, char** argv) {
    int rows = 0, holdMs = 0;
    if ((argc == 3 || (argc == 4 && std::sscanf(argv[3], "%d", &holdMs) == 1)) && std::strcmp(argv[1], "manager") == 0)
        manage(std::strcmp(argv[2], "tells") == 0, holdMs);
    if ((argc == 3 || (argc == 4 && std::strcmp(argv[3], "top") == 0)) && std::strcmp(argv[1], "panel") == 0 &&
        std::sscanf(argv[2], "%d", &rows) == 1 && rows > 0)
        showPanel(rows, argc == 4);
    std::fprintf(stderr, "usage: desktopStandIn manager tells|silent [<ms>], or desktopStandIn panel <rows> [top]\n");
    return 2;
}
