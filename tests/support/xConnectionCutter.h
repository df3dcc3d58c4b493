// An X display in front of a real server (a VirtualDisplay) that lets the first client connect and
// then takes its connection away at a fixed point: the server's answer to the set-up is passed on,
// and the connection is closed as the client sends its first request after it. For the ends of a
// program whose X server is lost while its windowing library opens its connection, every time at
// the same point rather than by a race with the clock. Later connections are closed at once.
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
    // server's display; false when none could be had.
    bool start(const std::string& serverDisplay);
    // Whether the first client's connection was cut as its first request came.
    bool cut() const { return cutDone.load(); }
    void stop();

private:
    void run();
    int listener = -1;
    std::string serverSocket;
    std::atomic<bool> stopping{false}, cutDone{false};
    std::thread worker;
};
