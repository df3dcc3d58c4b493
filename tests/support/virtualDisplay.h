// A virtual X server (Xvfb, with no window manager unless one is asked for) on a display number it
// picks itself, for the tests and benchmarks that need a real one: programs run on it, the window
// system's answers, events and round trips. Stopped when it goes.
#pragma once
#include <string>
#include <sys/types.h>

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
    // Ends the window manager, then the server, and waits for their ends (the server's clients lose
    // their connection).
    void stop();
    // Destroys the process's first window as another program may (xdotool windowclose); the
    // window's number ("0x200006"), or "" when the process had none.
    std::string destroyWindowOf(pid_t pid) const;
};

// Whether the log's last line is the program's end for its window that another program destroyed:
// "[SDL] FATAL: X error BadDrawable (invalid Pixmap or Window parameter) on X_ShmPutImage (130.3) for
// 0x200006: a window of the program's was destroyed by another program".
bool endsWithDestroyedWindowLine(const std::string& log, const std::string& window);
