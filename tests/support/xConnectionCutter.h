// An X display in front of a real server (a VirtualDisplay) that passes its clients on to the server
// until the first client reaches a chosen point, and then ends as a server that went away would:
// every connection is closed, and later ones are closed as they come. The point is the first
// client's n-th request after the set-up, or its n-th question about a named extension (the
// QueryExtension request for "MIT-SHM", which the GL driver asks as it makes its context). For the ends of a program whose X server is lost at that point,
// every time, rather than by a race with the clock.
#pragma once
#include <atomic>
#include <string>
#include <thread>

struct XConnectionCutter {
    std::string display; // ":<number>" once started
    XConnectionCutter() = default;
    XConnectionCutter(const XConnectionCutter&) = delete;
    XConnectionCutter& operator=(const XConnectionCutter&) = delete;
    ~XConnectionCutter() { stop(); }

    // Takes a free display number (an abstract socket: no file is left behind) in front of the
    // server's display; false when none could be had. The cut comes as the first client sends its
    // `count`-th question about the extension, or its `count`-th request when none is named.
    bool start(const std::string& serverDisplay, const std::string& extension = "", int count = 1);
    // Whether the first client's connection was cut at the chosen point.
    bool cut() const { return cutDone.load(); }
    void stop();

private:
    void run();
    int listener = -1;
    std::string serverSocket, cutExtension;
    int cutCount = 1;
    std::atomic<bool> stopping{false}, cutDone{false};
    std::thread worker;
};
