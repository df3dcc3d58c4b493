// A virtual X server (Xvfb, with no window manager) for the tests and benchmarks that need a real
// one: the window system's own answers, events and round trips.
#pragma once
#include <string>
#include <sys/types.h>

struct VirtualDisplay {
    pid_t server = -1;
    std::string name; // ":<number>"; empty when no server runs
};

// Starts Xvfb on a free display that it picks itself, with one screen of width x height at 24 bits;
// returns once it accepts clients (no name when Xvfb is missing or did not start).
VirtualDisplay startVirtualDisplay(int width, int height);
// Stops the server and waits for it.
void stopVirtualDisplay(VirtualDisplay& display);
