// A virtual X server (Xvfb, with no window manager unless one is asked for) on a display number it
// picks itself, for the tests and benchmarks that need a real one: programs run on it, the window
// system's answers, events and round trips. Stopped when it goes.
#pragma once
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/types.h>

// A program's window as the window system's tools tell it (xdotool, xwininfo, xprop): its place and
// size, and the frame its manager put round it.
struct FramedWindow {
    std::string id;                               // the X window's id
    std::string frame;                            // the top-level window that holds it (readWindowInItsFrame)
    int x = 0, y = 0, width = 0, height = 0;      // the window's own rectangle on the screen
    int left = 0, right = 0, top = 0, bottom = 0; // the frame's sides (none without a manager)
    std::string told;                             // what the tools said, for a failure's message

    bool sameAs(const FramedWindow& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && left == o.left && right == o.right &&
               top == o.top && bottom == o.bottom;
    }
    // Whether every row and column of the window and its frame lies on a screen of that size.
    bool isOnScreen(int screenWidth, int screenHeight) const { return isWithin({0, 0, screenWidth, screenHeight}); }
    // The same within an area of the screen (its usable area).
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    bool isWithin(const Area& area) const {
        return width > 0 && height > 0 && x - left >= area.x && y - top >= area.y &&
               x + width + right <= area.x + area.width && y + height + bottom <= area.y + area.height;
    }
    // Whether, with its frame, it is in the middle of the area, to a pixel (an odd gap is split).
    bool isInTheMiddleOf(const Area& area) const {
        const int leftGap = x - left - area.x, rightGap = area.x + area.width - (x + width + right);
        const int topGap = y - top - area.y, bottomGap = area.y + area.height - (y + height + bottom);
        return std::abs(leftGap - rightGap) <= 1 && std::abs(topGap - bottomGap) <= 1;
    }
};

struct VirtualDisplay {
    std::string display; // ":<number>" once started
    pid_t process = -1;
    pid_t windowManager = -1;

    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }

    // Starts the server with one screen of width x height at 24 bits and waits until it takes clients;
    // false when Xvfb is missing or did not start.
    bool start(int width = 1280, int height = 800);
    // Starts a window manager that frames windows with a title bar (openbox) and waits until it
    // manages the screen; false when it is missing or did not start.
    bool startWindowManager();
    // The shown window of a process on this server; false while it has none.
    bool readFramedWindow(pid_t pid, FramedWindow* window) const;
    // The same with the frame the server has round it, whatever its manager says of it: the sides are
    // what the window's top-level ancestor (its manager's frame) holds beyond it; none without one.
    bool readWindowInItsFrame(pid_t pid, FramedWindow* window) const;
    // Marks a window with a property of the tests' own, and tells whether it has it: a window made
    // anew has none, even under the number of one that has gone (a new client may be given the same).
    bool markWindow(const std::string& id) const;
    bool isMarked(const std::string& id) const;
    // The screen's usable area as its window manager tells it (_NET_WORKAREA, the first desktop's);
    // the whole screen where none is told.
    FramedWindow::Area workArea() const;
    // The process's window once the window manager and the program have done with it: the same for
    // a second. What was read last when that did not come within the limit (`limit` on an idle machine,
    // at the machine's pace).
    FramedWindow settledFramedWindow(pid_t pid, std::chrono::seconds limit) const;
    // The same read with the frame the server has round it (readWindowInItsFrame).
    FramedWindow settledWindowInItsFrame(pid_t pid, std::chrono::seconds limit) const;
    // As a manager that puts a window elsewhere right after its program placed it (icewm at 192 dpi
    // moves it back 5 px right and down once the program has read its place): as soon as the
    // process's window is shown (with its frame when `framed`), the process is held while its window
    // is moved by dx, dy, and goes on once the window system tells the new place. The window as it
    // was moved; an empty id when it was not shown or not moved within the limit (at the machine's
    // pace).
    FramedWindow moveOnceShown(pid_t pid, bool framed, int dx, int dy, std::chrono::seconds limit) const;
    // Moves the window as a player's drag does, its frame's corner to x, y.
    bool moveFrameTo(const FramedWindow& window, int x, int y) const;
    // Ends the window manager, then the server, and waits for their ends (the server's clients lose
    // their connection).
    void stop();
    // Destroys the process's first window as another program may (xdotool windowclose); the
    // window's number ("0x200006"), or "" when the process had none.
    std::string destroyWindowOf(pid_t pid) const;
    // Has the server close the process's connection, as a desktop's force quit does, through the
    // tool's way of killing a window's client ("xdotool": windowkill, "xkill": xkill -id); the
    // window's number, or "" when the process had none or the tool failed.
    std::string killClientOf(pid_t pid, const std::string& tool) const;
    // Whether the server still takes a client (xdotool reads the pointer through it), within a limit
    // at the machine's pace.
    bool takesClients() const;

private:
    FramedWindow settledWindow(pid_t pid, std::chrono::seconds limit,
                               bool (VirtualDisplay::*read)(pid_t, FramedWindow*) const) const;
};

// Whether the log's last line is the program's end for its window that another program destroyed:
// "[SDL] FATAL: X error BadDrawable (invalid Pixmap or Window parameter) on X_ShmPutImage (130.3) for
// 0x200006: a window of the program's was destroyed by another program".
bool endsWithDestroyedWindowLine(const std::string& log, const std::string& window);
