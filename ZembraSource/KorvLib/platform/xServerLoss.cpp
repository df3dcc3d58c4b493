// The end of the program when the X server goes away (it was stopped, its ssh tunnel or remote
// desktop closed) or refuses a request for a window of the program's own (another program, a
// crashing compositor, destroyed it), at any moment from the opening of the first connection on.
// Xlib's own answers print a line of Xlib's and call exit(1): the static destructors would then run
// under the program's other threads, and the log would not say why it ended. The GL driver, which
// talks to the server on a connection of its own, may instead fault on the answer it did not get: a
// fault once the server has gone is that same loss, not a crash of the program, and its end runs
// inside a signal handler: its lines are made ready beforehand. A connection that another program
// had the server close (xkill, a desktop's force quit) breaks the same way while the server runs
// on: whether the server still answers a new connection tells the two apart.
#include "platform/crashReport.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xlibint.h> // the connection's resource numbers and extensions
#endif

namespace {

XServerEndWords endWords;
bool watching = false;
// Written with plain writes when the server is lost: "[SDL] FATAL: The connection to the X server
// :0 was lost", and the terminal's two lines; the same when another program had it close the
// program's connection.
std::string lostLogLine, lostTerminalText, closedLogLine, closedTerminalText;
std::atomic<bool> ending{false};
// A connection of its own to the server, which asks nothing: the server's end closes it.
int watchConnection = -1;
std::atomic<bool> onXServer{false}; // the windowing library's driver is X11's

// Where a new connection to the display's server is made (DISPLAY read beforehand): its local
// socket, under its abstract name and its file's, or its network address. None when DISPLAY names
// neither.
struct ServerAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};
ServerAddress serverAddresses[2];
int serverAddressCount = 0;
// How long a server that takes a new connection has to answer it.
constexpr int answerLimitMs = 2000;

void findServerAddresses(const std::string& display) {
    serverAddressCount = 0;
    // "[protocol/][host]:number[.screen]"
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos || colon + 1 >= display.size())
        return;
    std::string host = display.substr(0, colon), protocol;
    if (const size_t slash = host.find('/'); slash != std::string::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5)
        return;
    if (host.empty() || host == "unix" || protocol == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        for (int abstract = 1; abstract >= 0; --abstract) {
            ServerAddress& server = serverAddresses[serverAddressCount++];
            sockaddr_un* local = reinterpret_cast<sockaddr_un*>(&server.address);
            local->sun_family = AF_UNIX;
            std::memcpy(local->sun_path + abstract, path.data(), path.size());
            server.length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(abstract) + path.size());
        }
        return;
    }
    addrinfo wanted{}, *found = nullptr;
    wanted.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + std::stoi(number)).c_str(), &wanted, &found) != 0)
        return;
    if (found && found->ai_addrlen <= sizeof(sockaddr_storage)) {
        std::memcpy(&serverAddresses[0].address, found->ai_addr, found->ai_addrlen);
        serverAddresses[0].length = found->ai_addrlen;
        serverAddressCount = 1;
    }
    freeaddrinfo(found);
}

// Whether the descriptor is ready within the limit; only calls that a signal handler may make.
bool readyWithin(int fd, short events, int limitMs) {
    pollfd waiting{fd, events, 0};
    for (int tries = 0; tries < 100; ++tries) {
        const int ready = poll(&waiting, 1, limitMs);
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
    return false;
}

// Whether the display's server answers a new connection's opening (with a refusal too: it runs).
// Only calls that a signal handler may make.
bool doesXServerAnswer() {
    // The opening without authorization: byte order, protocol 11.0, no names, no data.
    static const unsigned char opening[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < serverAddressCount; ++i) {
        const ServerAddress& server = serverAddresses[i];
        const int connection = socket(server.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (connection < 0)
            continue;
        bool connected = connect(connection, reinterpret_cast<const sockaddr*>(&server.address), server.length) == 0;
        if (!connected && errno == EINPROGRESS && readyWithin(connection, POLLOUT, answerLimitMs)) {
            int failure = 0;
            socklen_t size = sizeof failure;
            connected = getsockopt(connection, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0;
        }
        char answer = 0;
        const bool answered = connected && send(connection, opening, sizeof opening, MSG_NOSIGNAL) == ssize_t(sizeof opening) &&
                              readyWithin(connection, POLLIN, answerLimitMs) && recv(connection, &answer, 1, 0) == 1;
        close(connection);
        if (connected)
            return answered; // the server was reached at this address
    }
    return false;
}

// Whether the server has ended (or can no longer be reached), once a connection of the program's
// broke: its end closes the watching connection, and it answers no new one. Only calls that a
// signal handler may make.
bool hasXServerEnded() {
    if (watchConnection >= 0) {
        pollfd connection{watchConnection, POLLIN, 0};
        if (poll(&connection, 1, 0) > 0) {
            char byte;
            if ((connection.revents & (POLLHUP | POLLERR)) || recv(watchConnection, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                return true;
        }
    }
    return !doesXServerAnswer();
}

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
    waitIfAnotherEnds();
    if (hasXServerEnded()) {
        tellOfLostServer();
    } else {
        forgetDisplay();
        writeAll(endWords.logDescriptor, closedLogLine.data(), closedLogLine.size());
        tellTerminal(closedTerminalText.c_str());
    }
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

// The faults that may follow the server's loss, and what each one did before endFaultsOfALostXServer.
const int faultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction earlierFaultActions[std::size(faultSignals)];

// A fault once the server has gone ends as that loss does; any other goes on as it went before.
void onFault(int signal, siginfo_t* info, void* context) {
    if (isXServerGone())
        endForLostXServer();
    for (size_t i = 0; i < std::size(faultSignals); ++i) {
        if (faultSignals[i] != signal)
            continue;
        const struct sigaction& earlier = earlierFaultActions[i];
        if (earlier.sa_flags & SA_SIGINFO) {
            earlier.sa_sigaction(signal, info, context); // the sanitizer's report
            return;
        }
        if (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
            earlier.sa_handler(signal);
            return;
        }
        // The system's end (and core dump) for the signal: taken again once this handler returns.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(signal, &byDefault, nullptr);
        raise(signal);
    }
}

} // namespace

void endFaultsOfALostXServer() {
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(faultSignals); ++i)
        sigaction(faultSignals[i], &action, &earlierFaultActions[i]);
}

void watchXServer(const XServerEndWords& words) {
    endWords = words;
    const char* display = std::getenv("DISPLAY");
    const std::string shown = display ? display : "";
    lostLogLine = "[SDL] FATAL: The connection to the X server " + escapeControlCharacters(shown) + " was lost\n";
    lostTerminalText = formatEndText(endWords.program, "lost the connection to the display " + shown,
                                     "Its X server ended or could no longer be reached; start " + endWords.startAgain +
                                         " again once the display is back.",
                                     endWords.logPath);
    closedLogLine = "[SDL] FATAL: The connection to the X server " + escapeControlCharacters(shown) +
                    " was closed by another program; the server runs on\n";
    closedTerminalText =
        formatEndText(endWords.program, "its connection to the display " + shown + " was closed by another program",
                      "The X server runs on: a tool or a desktop's force quit (xkill) ended the connection; start " +
                          endWords.startAgain + " again.",
                      endWords.logPath);
    findServerAddresses(shown);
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
    onXServer.store(true);
#endif
}

bool isXServerGone() { return onXServer.load() && hasXServerEnded(); }

void endForLostXServer() {
    waitIfAnotherEnds();
    tellOfLostServer();
    // Inside a fault nothing else can be done safely (the log is unbuffered): the system call
    // itself, since a sanitizer's _exit flushes the C library's streams first.
    syscall(SYS_exit_group, 1);
    _exit(1);
}
