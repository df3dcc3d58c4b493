// The end of the program when the X server goes away (it was stopped, its ssh tunnel or remote
// desktop closed), at any moment from the start of the video part on. Xlib's own answer prints a
// line and calls exit(1): the static destructors would then run under the program's other threads,
// and the log would not say why it ended. The GL driver, which talks to the server on a connection
// of its own, may instead fault on the answer it did not get: a fault once the server has gone is
// that same loss, not a crash of the program.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace {

void (*tellLoss)(const char* display) = nullptr;
char displayName[128] = "";
// A connection of its own to the server, which asks nothing: the server's end closes it.
int watchConnection = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
Display* watchDisplay = nullptr; // kept open for the whole run
#endif

[[noreturn]] void endForLostServer() {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) // another thread found it first and is ending the program
            pause();
    }
    forgetDisplay();
    tellLoss(displayName);
    endProcess(1);
}

// The game's words: its log line, then the fatal end's lines on the terminal.
void tellGameOfLostServer(const char* display) {
    std::printf("[SDL] FATAL: The connection to the X server %s was lost\n", display);
    endWithError("Critical Error", "The connection to the display was lost.", std::string("lost the connection to the display ") + display,
                 "Its X server ended or could no longer be reached; start Zembra again once the display is back.");
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Called by Xlib on the thread that found the connection broken; it must not return.
int onBrokenConnection(Display*) { endForLostServer(); }
#endif

} // namespace

void watchXServerConnection(void (*tell)(const char* display)) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcasecmp(driver, "x11") != 0)
        return;
    tellLoss = tell ? tell : tellGameOfLostServer;
    const char* display = std::getenv("DISPLAY");
    std::snprintf(displayName, sizeof displayName, "%s", display ? display : "");
    XSetIOErrorHandler(onBrokenConnection);
    if (!watchDisplay && (watchDisplay = XOpenDisplay(display)))
        watchConnection = ConnectionNumber(watchDisplay);
#else
    (void)tell;
#endif
}

bool isXServerGone() {
    if (watchConnection < 0 || !tellLoss)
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

void endForLostXServer() { endForLostServer(); }
