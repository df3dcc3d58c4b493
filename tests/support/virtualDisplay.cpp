#include "support/virtualDisplay.h"

#include "support/machinePace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool VirtualDisplay::start(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    process = fork();
    if (process < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    if (process == 0) {
        close(pipeEnds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        const std::string fd = std::to_string(pipeEnds[1]);
        // -noreset: a server that resets once its last client has gone would, for a moment, take no
        // client of the program that a test starts next, or of the tool that looks at it.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset", nullptr);
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string number; // the server writes it once it accepts clients
    char c = 0;
    while (process > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    if (number.empty()) {
        stop();
        return false;
    }
    display = ":" + number;
    return true;
}

bool VirtualDisplay::startWindowManager() {
    if (process <= 0 || windowManager > 0)
        return false;
    // Beside other tests' servers starting and stopping, the manager now and then cannot open the
    // display its server has just taken ("Failed to open the display"): it is started again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        windowManager = fork();
        if (windowManager < 0)
            return false;
        if (windowManager == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            setenv("DISPLAY", display.c_str(), 1);
            // The system's configuration: nothing of the user's.
            setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
            execlp("openbox", "openbox", nullptr);
            _exit(127);
        }
        // It manages the screen once it has named itself on the root window; until then windows would
        // be mapped without a frame.
        const std::string ask = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
        for (;;) {
            if (std::system(ask.c_str()) == 0)
                return true;
            int status = 0;
            if (waitpid(windowManager, &status, WNOHANG) == windowManager) {
                windowManager = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                    return false; // not installed
                break;
            }
            usleep(20 * 1000);
        }
        usleep(200 * 1000);
    }
    return false;
}

namespace {

// What a command wrote to its standard output.
std::string outputOf(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The number after a label in a tool's text; false when the label is not there.
bool numberAfter(const std::string& text, const std::string& label, int* number) {
    const size_t at = text.find(label);
    return at != std::string::npos && std::sscanf(text.c_str() + at + label.size(), "%d", number) == 1;
}

} // namespace

bool VirtualDisplay::readFramedWindow(pid_t pid, FramedWindow* window) const {
    *window = {};
    const std::string on = "DISPLAY=" + display + " ";
    std::string id = outputOf(on + "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
    id.erase(id.find_last_not_of("\n") + 1);
    if (id.empty())
        return false;
    const std::string geometry = outputOf(on + "xwininfo -id " + id + " 2>&1");
    const std::string extents = outputOf(on + "xprop -id " + id + " _NET_FRAME_EXTENTS 2>&1");
    window->id = id;
    window->told = "window " + id + "\n" + geometry + extents;
    if (!numberAfter(geometry, "Absolute upper-left X:", &window->x) ||
        !numberAfter(geometry, "Absolute upper-left Y:", &window->y) || !numberAfter(geometry, "Width:", &window->width) ||
        !numberAfter(geometry, "Height:", &window->height))
        return false;
    // Without a manager the property is not there: no frame.
    if (std::sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &window->left, &window->right,
                    &window->top, &window->bottom) != 4)
        window->left = window->right = window->top = window->bottom = 0;
    return true;
}

bool VirtualDisplay::readWindowInItsFrame(pid_t pid, FramedWindow* window) const {
    if (!readFramedWindow(pid, window))
        return false;
    const std::string on = "DISPLAY=" + display + " ";
    // Up the tree to the root's child that holds the window.
    window->frame = window->id;
    for (int depth = 0; depth < 8; ++depth) {
        const std::string tree = outputOf(on + "xwininfo -children -id " + window->frame + " 2>&1");
        std::smatch root, parent;
        if (!std::regex_search(tree, root, std::regex("Root window id: (0x[0-9a-f]+)")) ||
            !std::regex_search(tree, parent, std::regex("Parent window id: (0x[0-9a-f]+)")))
            return false;
        if (parent[1] == root[1])
            break;
        window->frame = parent[1];
    }
    window->left = window->right = window->top = window->bottom = 0;
    if (window->frame == window->id)
        return true;
    const std::string geometry = outputOf(on + "xwininfo -id " + window->frame + " 2>&1");
    window->told += "its frame " + window->frame + "\n" + geometry;
    int x = 0, y = 0, width = 0, height = 0, border = 0;
    if (!numberAfter(geometry, "Absolute upper-left X:", &x) || !numberAfter(geometry, "Absolute upper-left Y:", &y) ||
        !numberAfter(geometry, "Width:", &width) || !numberAfter(geometry, "Height:", &height) ||
        !numberAfter(geometry, "Border width:", &border))
        return false;
    // xwininfo tells the corner outside the border, and the size inside it.
    window->left = window->x - x;
    window->top = window->y - y;
    window->right = x + width + 2 * border - (window->x + window->width);
    window->bottom = y + height + 2 * border - (window->y + window->height);
    return true;
}

bool VirtualDisplay::markWindow(const std::string& id) const {
    const std::string mark = "DISPLAY=" + display + " xprop -id " + id + " -f _ZEMBRA_SEEN 8s -set _ZEMBRA_SEEN seen";
    return std::system((mark + " 2>/dev/null").c_str()) == 0;
}

bool VirtualDisplay::isMarked(const std::string& id) const {
    const std::string told = outputOf("DISPLAY=" + display + " xprop -id " + id + " _ZEMBRA_SEEN 2>/dev/null");
    return told.find("\"seen\"") != std::string::npos;
}

FramedWindow::Area VirtualDisplay::workArea() const {
    const std::string told = outputOf("DISPLAY=" + display + " xprop -root _NET_WORKAREA 2>&1");
    FramedWindow::Area area;
    if (std::sscanf(told.c_str(), "_NET_WORKAREA(CARDINAL) = %d, %d, %d, %d", &area.x, &area.y, &area.width, &area.height) == 4)
        return area;
    const std::string screen = outputOf("DISPLAY=" + display + " xwininfo -root 2>&1");
    area = {};
    numberAfter(screen, "Width:", &area.width);
    numberAfter(screen, "Height:", &area.height);
    return area;
}

FramedWindow VirtualDisplay::settledFramedWindow(pid_t pid, std::chrono::seconds limit) const {
    return settledWindow(pid, limit, &VirtualDisplay::readFramedWindow);
}

FramedWindow VirtualDisplay::settledWindowInItsFrame(pid_t pid, std::chrono::seconds limit) const {
    return settledWindow(pid, limit, &VirtualDisplay::readWindowInItsFrame);
}

FramedWindow VirtualDisplay::settledWindow(pid_t pid, std::chrono::seconds limit,
                                           bool (VirtualDisplay::*readWindow)(pid_t, FramedWindow*) const) const {
    // Settled: the same in five reads over a second (a manager on a loaded machine may take a moment
    // for each request).
    FramedWindow last, now;
    int same = 0;
    for (PacedLimit paced(limit); !paced.expired();) {
        const bool read = (this->*readWindow)(pid, &now);
        same = read && now.sameAs(last) ? same + 1 : 0;
        last = now;
        if (same == 4)
            break;
        usleep(250 * 1000);
    }
    return last;
}

namespace {

// A 32-bit property of a window (the first `count` values); false where it has none so long.
bool readCardinals(Display* connection, Window window, Atom property, long* values, int count) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(connection, window, property, 0, count, False, XA_CARDINAL, &type, &format, &items,
                                         &after, &data) == Success &&
                      format == 32 && items >= unsigned(count);
    if (read)
        std::copy_n(reinterpret_cast<const long*>(data), count, values);
    if (data)
        XFree(data);
    return read;
}

// Whether a viewable window of the process (its _NET_WM_PID) is below `parent`, with a title bar its
// manager told (_NET_FRAME_EXTENTS) when `framed`.
bool processShowsWindow(Display* connection, Window parent, long pid, bool framed, Atom pidAtom, Atom extentsAtom) {
    Window root = None, up = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(connection, parent, &root, &up, &children, &count))
        return false;
    bool shown = false;
    for (unsigned int i = 0; i < count && !shown; ++i) {
        long owner = 0, extents[4] = {};
        XWindowAttributes attributes;
        if (readCardinals(connection, children[i], pidAtom, &owner, 1) && owner == pid)
            shown = XGetWindowAttributes(connection, children[i], &attributes) && attributes.map_state == IsViewable &&
                    (!framed || (readCardinals(connection, children[i], extentsAtom, extents, 4) && extents[2] > 0));
        else
            shown = processShowsWindow(connection, children[i], pid, framed, pidAtom, extentsAtom);
    }
    if (children)
        XFree(children);
    return shown;
}

} // namespace

FramedWindow VirtualDisplay::moveOnceShown(pid_t pid, bool framed, int dx, int dy, std::chrono::seconds limit) const {
    FramedWindow shown, moved;
    PacedLimit paced(limit);
    // Watched from this process (a tool started for each look would take longer on a loaded machine
    // than the program takes to settle): held within a few round trips of its window being shown.
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return {};
    const Atom pidAtom = XInternAtom(connection, "_NET_WM_PID", False);
    const Atom extentsAtom = XInternAtom(connection, "_NET_FRAME_EXTENTS", False);
    // A window that goes while it is read (the manager's, the program's first) is passed over, not
    // the end of this process.
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    bool held = false;
    while (!paced.expired() && !held) {
        held = processShowsWindow(connection, DefaultRootWindow(connection), pid, framed, pidAtom, extentsAtom) &&
               kill(pid, SIGSTOP) == 0;
        if (!held)
            usleep(1000);
    }
    XCloseDisplay(connection);
    XSetErrorHandler(before);
    if (!held)
        return {};
    // Held, the program sees the move on its first pass after its placement's, however slow the
    // machine and this stand-in for a manager.
    bool asked = false;
    while (!asked && !paced.expired())
        asked = readFramedWindow(pid, &shown) && moveFrameTo(shown, shown.x - shown.left + dx, shown.y - shown.top + dy);
    while (asked && !paced.expired() && !(readFramedWindow(pid, &moved) && moved.x == shown.x + dx && moved.y == shown.y + dy))
        usleep(10 * 1000);
    kill(pid, SIGCONT);
    return moved.x == shown.x + dx && moved.y == shown.y + dy ? moved : FramedWindow{};
}

bool VirtualDisplay::moveFrameTo(const FramedWindow& window, int x, int y) const {
    // The manager puts the frame's corner where the window is asked to be.
    return std::system(("DISPLAY=" + display + " xdotool windowmove " + window.id + " " + std::to_string(x) + " " +
                        std::to_string(y))
                           .c_str()) == 0;
}

void VirtualDisplay::stop() {
    if (windowManager > 0) {
        kill(windowManager, SIGTERM);
        waitpid(windowManager, nullptr, 0);
    }
    windowManager = -1;
    if (process > 0) {
        kill(process, SIGTERM);
        waitpid(process, nullptr, 0);
    }
    process = -1;
}

namespace {

// The process's first window on the display, as xdotool numbers it; 0 when it has none.
unsigned long firstWindowOf(const std::string& display, pid_t pid) {
    const std::string window = outputOf("DISPLAY=" + display + " xdotool search --pid " + std::to_string(pid) + " 2>/dev/null");
    return std::strtoul(window.c_str(), nullptr, 10);
}

std::string hexWindow(unsigned long number) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", number);
    return text;
}

} // namespace

std::string VirtualDisplay::destroyWindowOf(pid_t pid) const {
    const unsigned long number = firstWindowOf(display, pid);
    if (number == 0 || std::system(("DISPLAY=" + display + " xdotool windowclose " + std::to_string(number)).c_str()) != 0)
        return "";
    return hexWindow(number);
}

std::string VirtualDisplay::killClientOf(pid_t pid, const std::string& tool) const {
    const unsigned long number = firstWindowOf(display, pid);
    const std::string command =
        tool == "xkill" ? "xkill -id " + std::to_string(number) : "xdotool windowkill " + std::to_string(number);
    if (number == 0 || std::system(("DISPLAY=" + display + " " + command + " >/dev/null 2>&1").c_str()) != 0)
        return "";
    return hexWindow(number);
}

bool VirtualDisplay::takesClients() const {
    // A loaded machine may keep a client waiting: it is asked again within a limit at its pace.
    return waitPaced(std::chrono::seconds(20), [this] {
        return std::system(("DISPLAY=" + display + " xdotool getmouselocation >/dev/null 2>&1").c_str()) == 0;
    }, std::chrono::milliseconds(200));
}

bool endsWithDestroyedWindowLine(const std::string& log, const std::string& window) {
    const std::regex end("(^|\n)\\[SDL\\] FATAL: X error Bad(Window|Drawable) \\(invalid (Window|Pixmap or Window) parameter\\) "
                         "on (X_[A-Za-z]+|[-A-Za-z]+ request) \\([0-9]+\\.[0-9]+\\) for " + window +
                         ": a window of the program's was destroyed by another program\n$");
    return !window.empty() && std::regex_search(log, end);
}
