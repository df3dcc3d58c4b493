// A virtual X server (Xvfb, 1280 x 800, no window manager) on a display number it picks itself, for
// tests that run programs on a real X server. Stopped when it goes.
#pragma once
#include <string>
#include <sys/types.h>

struct VirtualDisplay {
    std::string display; // ":<number>" once started
    pid_t process = -1;

    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }

    // Starts the server and waits until it takes clients; false when Xvfb is missing or did not start.
    bool start();
    // Ends the server and waits for its end (its clients lose their connection).
    void stop();
};
