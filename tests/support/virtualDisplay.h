// A virtual X server (Xvfb, no window manager) on a display number it picks itself, for the tests and
// benchmarks that need a real one: programs run on it, the window system's answers, events and round
// trips. Stopped when it goes.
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

    // Starts the server with one screen of width x height at 24 bits and waits until it takes clients;
    // false when Xvfb is missing or did not start.
    bool start(int width = 1280, int height = 800);
    // Ends the server and waits for its end (its clients lose their connection).
    void stop();
};
