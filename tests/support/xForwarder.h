// An X display forwarded as ssh's X11 forwarding does (`ssh -X`): in front of a real server (a
// VirtualDisplay), it takes a connection only when its opening brings the forwarder's own cookie,
// which it then replaces with none for the server; a connection without it is closed at once and
// counted (ssh says "X11 connection rejected because of wrong authentication"). Each connection is
// passed on as a connection of its own, and ends when the server's side ends. Or, with `refusing`,
// an X server that refuses every connection's authorization in the protocol's words.
#pragma once
#include <atomic>
#include <string>
#include <thread>

struct XForwarder {
    std::string display; // ":<number>" once started
    XForwarder() = default;
    XForwarder(const XForwarder&) = delete;
    XForwarder& operator=(const XForwarder&) = delete;
    ~XForwarder() { stop(); }

    // Takes a free display number (an abstract socket: no file is left behind) in front of the
    // server's display and writes the authority file that a program on it is given (XAUTHORITY) with
    // the cookie; false when it could not.
    bool start(const std::string& serverDisplay, const std::string& authorityFile, bool refusing = false);
    // Connections closed or refused for their authorization so far.
    int rejected() const { return rejectedCount.load(); }
    void stop();

private:
    void run();
    int listener = -1;
    bool refuseAll = false;
    std::string serverSocket, cookie;
    std::atomic<bool> stopping{false};
    std::atomic<int> rejectedCount{0};
    std::thread worker;
};
