// X displays in front of a real server (a VirtualDisplay). The cutter passes its clients on to the
// server until the first client reaches a chosen point, and then ends as a server that went away would:
// every connection is closed, and later ones are closed as they come. The point is the first
// client's n-th request after the set-up, or its n-th question about a named extension (the
// QueryExtension request for "MIT-SHM", which the GL driver asks as it makes its context). For the ends of a program whose X server is lost at that point,
// every time, rather than by a race with the clock.
#pragma once
#include <atomic>
#include <string>
#include <thread>

// A display of a test's own in front of a server's: it listens on a free display number (an
// abstract socket: no file is left behind) and passes connections on from a thread of its own.
struct XDisplayInFront {
    std::string display; // ":<number>" once started
    XDisplayInFront() = default;
    XDisplayInFront(const XDisplayInFront&) = delete;
    XDisplayInFront& operator=(const XDisplayInFront&) = delete;
    virtual ~XDisplayInFront() { stop(); }
    void stop();

protected:
    // Listens on a free display number from `first` on and starts the thread; false when none
    // could be had.
    bool listenFrom(int first);
    virtual void run() = 0;
    int listener = -1;
    std::string serverSocket; // the server's socket file
    std::atomic<bool> stopping{false};
    std::thread worker;
};

struct XConnectionCutter : XDisplayInFront {
    ~XConnectionCutter() override { stop(); }

    // Takes a free display number (an abstract socket: no file is left behind) in front of the
    // server's display; false when none could be had. The cut comes as the first client sends its
    // `count`-th question about the extension, or its `count`-th request when none is named.
    bool start(const std::string& serverDisplay, const std::string& extension = "", int count = 1);
    // Whether the first client's connection was cut at the chosen point.
    bool cut() const { return cutDone.load(); }

private:
    void run() override;
    std::string cutExtension;
    int cutCount = 1;
    std::atomic<bool> cutDone{false};
};

// An X display forwarded as ssh's X11 forwarding does (`ssh -X`): in front of a real server (a
// VirtualDisplay), it takes a connection only when its opening brings the forwarder's own cookie,
// which it then replaces with none for the server; a connection without it is closed at once and
// counted (ssh says "X11 connection rejected because of wrong authentication"). Each connection is
// passed on as a connection of its own, and ends when the server's side ends. Or, with `refusing`,
// an X server that refuses every connection's authorization in the protocol's words; or, with
// `takeNoMoreAfter`, a server at its limit of clients once that many connections came.
struct XForwarder : XDisplayInFront {
    ~XForwarder() override { stop(); }

    // Takes a free display number (an abstract socket: no file is left behind) in front of the
    // server's display and writes the authority file that a program on it is given (XAUTHORITY) with
    // the cookie; false when it could not.
    bool start(const std::string& serverDisplay, const std::string& authorityFile, bool refusing = false);
    // Before start: connections after the first `clients` are refused as a server that takes no
    // more clients refuses them (Xorg's "Maximum number of clients reached"), whatever their cookie.
    void takeNoMoreAfter(int clients) { clientLimit = clients; }
    // Connections closed or refused so far, for their authorization or the limit of clients.
    int rejected() const { return rejectedCount.load(); }

private:
    void run() override;
    bool refuseAll = false;
    int clientLimit = -1, clientsCame = 0;
    std::string cookie;
    std::atomic<int> rejectedCount{0};
};
