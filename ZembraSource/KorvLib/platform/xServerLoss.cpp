// The end of the program when the X server goes away (it was stopped, its ssh tunnel or remote
// desktop closed) or refuses a request for a window of the program's own (another program, a
// crashing compositor, destroyed it), at any moment from the opening of the first connection on.
// Xlib's own answers print a line of Xlib's and call exit(1): the static destructors would then run
// under the program's other threads, and the log would not say why it ended. The GL driver, which
// talks to the server on a connection of its own, may instead fault on the answer it did not get: a
// fault once the server has gone is that same loss, not a crash of the program, and its end runs
// inside a signal handler: its lines are made ready beforehand.
#include "platform/crashReport.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xlibint.h> // the connection's resource numbers and extensions
#endif

namespace {

XServerEndWords endWords;
bool watching = false;
// Written with plain writes when the server is lost: "[SDL] FATAL: The connection to the X server
// :0 was lost", and the terminal's two lines.
std::string lostLogLine, lostTerminalText;
std::atomic<bool> ending{false};
// A connection of its own to the server, which asks nothing: the server's end closes it.
int watchConnection = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
Display* watchDisplay = nullptr; // kept open for the whole run
#endif

// Only one end is told; a thread that finds another one ending waits for the process to go.
void waitIfAnotherEnds() {
    if (ending.exchange(true)) {
        for (;;)
            pause();
    }
}


// Only calls that a signal handler may make.
void tellOfLostServer() {
    forgetDisplay();
    writeAll(endWords.logDescriptor, lostLogLine.data(), lostLogLine.size());
    tellTerminal(lostTerminalText.c_str());
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Called by Xlib on the thread that found the connection broken; it must not return.
int onBrokenConnection(Display*) {
    if (isErrorBoxProcess())
        endErrorBoxForLostDisplay();
    waitIfAnotherEnds();
    tellOfLostServer();
    endProcess(1);
}

// The request's name as Xlib's error database has it ("X_GetGeometry", "X_ShmPutImage"), or the
// extension's name and the request's number, with the numbers. An extension's request was sent on
// the connection that made it known there: the connection's own list names it, as Xlib's handler
// does, without asking the server.
std::string requestName(Display* display, const XErrorEvent& error) {
    char key[96], name[128] = "";
    std::string extension;
    if (error.request_code < 128) {
        std::snprintf(key, sizeof key, "%d", error.request_code);
    } else {
        for (const _XExtension* known = display->ext_procs; known && extension.empty(); known = known->next)
            if (known->codes.major_opcode == error.request_code && known->name)
                extension = known->name;
        std::snprintf(key, sizeof key, "%s.%d", extension.c_str(), error.minor_code);
    }
    if (error.request_code < 128 || !extension.empty())
        XGetErrorDatabaseText(display, "XRequest", key, "", name, sizeof name);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "(%d.%d)", error.request_code, error.minor_code);
    if (*name)
        return std::string(name) + " " + numbers;
    return (extension.empty() ? std::string("request") : extension + " request") + " " + numbers;
}

// A resource that the connection made and that the server no longer has: a window of the program's
// destroyed by someone else (or the drawable of its window). Nothing on that window can work again.
bool isOwnResourceGone(Display* display, const XErrorEvent& error) {
    if (error.error_code != BadWindow && error.error_code != BadDrawable)
        return false;
    return (error.resourceid & ~display->resource_mask) == display->resource_base;
}

// Called by Xlib for a request that the server refused, on the thread that learnt of it. Xlib's
// own handler would end the program; a refusal that leaves the program's windows whole (a property
// of another program's window that has gone) is logged and the program goes on.
int onRefusedRequest(Display* display, XErrorEvent* error) {
    if (isErrorBoxProcess()) { // the box's own connection: the program's lines are not written there
        if (isOwnResourceGone(display, *error))
            endErrorBoxForLostDisplay();
        return 0;
    }
    char errorName[128] = "";
    XGetErrorText(display, error->error_code, errorName, sizeof errorName);
    char resource[32];
    std::snprintf(resource, sizeof resource, "0x%lx", error->resourceid);
    const std::string said = std::string("X error ") + errorName + " on " + requestName(display, *error) + " for " + resource;
    if (!isOwnResourceGone(display, *error)) {
        static std::atomic<int> told{0};
        constexpr int toldAtMost = 20; // a request refused at every frame would fill the log
        const int count = ++told;
        if (count <= toldAtMost)
            logPlatformLine("[SDL] WARNING: %s: going on%s", escapeControlCharacters(said).c_str(),
                            count == toldAtMost ? " (further X errors are not logged)" : "");
        return 0;
    }
    waitIfAnotherEnds();
    logPlatformLine("[SDL] FATAL: %s: a window of the program's was destroyed by another program",
                    escapeControlCharacters(said).c_str());
    const std::string text = formatEndText(endWords.program, "its window was destroyed by another program (" + said + ")",
                                           "A window manager, compositor or tool that ended or misbehaved took it away; start " +
                                               endWords.startAgain + " again.",
                                           endWords.logPath);
    tellTerminal(text.c_str());
    endProcess(1);
}
#endif

} // namespace

void watchXServer(const XServerEndWords& words) {
    endWords = words;
    const char* display = std::getenv("DISPLAY");
    const std::string shown = display ? display : "";
    lostLogLine = "[SDL] FATAL: The connection to the X server " + escapeControlCharacters(shown) + " was lost\n";
    lostTerminalText = formatEndText(endWords.program, "lost the connection to the display " + shown,
                                     "Its X server ended or could no longer be reached; start " + endWords.startAgain +
                                         " again once the display is back.",
                                     endWords.logPath);
#if defined(SDL_VIDEO_DRIVER_X11)
    // Process-wide: the windowing library puts its own handlers in place around single calls and
    // then gives back the one it found.
    XSetErrorHandler(onRefusedRequest);
    XSetIOErrorHandler(onBrokenConnection);
#endif
    watching = true;
}

void watchXServerConnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!watching || !driver || SDL_strcasecmp(driver, "x11") != 0)
        return;
    // The library may have left a handler of its own in front of this one during its start: this
    // one decides from here on.
    XSetErrorHandler(onRefusedRequest);
    if (!watchDisplay && (watchDisplay = XOpenDisplay(std::getenv("DISPLAY"))))
        watchConnection = ConnectionNumber(watchDisplay);
#endif
}

bool isXServerGone() {
    if (watchConnection < 0)
        return false;
    // Only calls that a signal handler may make: the connection's end of file is the server's end.
    pollfd connection{watchConnection, POLLIN, 0};
    if (poll(&connection, 1, 0) <= 0)
        return false;
    if (connection.revents & (POLLHUP | POLLERR))
        return true;
    char byte;
    return recv(watchConnection, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void endForLostXServer() {
    waitIfAnotherEnds();
    tellOfLostServer();
    // Inside a fault nothing else can be done safely (the log is unbuffered): the system call
    // itself, since a sanitizer's _exit flushes the C library's streams first.
    syscall(SYS_exit_group, 1);
    _exit(1);
}
