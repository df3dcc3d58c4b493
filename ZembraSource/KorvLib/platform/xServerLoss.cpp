// The end of the program when the X server goes away (it was stopped, its ssh tunnel or remote
// desktop closed) or refuses a request for a window of the program's own (another program, a
// crashing compositor, destroyed it), at any moment from the opening of the first connection on.
// Xlib's own answers print a line of Xlib's and call exit(1): the static destructors would then run
// under the program's other threads, and the log would not say why it ended. The GL driver, which
// talks to the server on a connection of its own, may instead fault on the answer it did not get: a
// fault once the server has gone is that same loss, not a crash of the program, and its end runs
// inside a signal handler: its lines are made ready beforehand. A connection that another program
// had the server close (xkill, a desktop's force quit) breaks the same way while the server runs
// on. The server's end is known only from a connection of the program's own: the watching one,
// which the server closes as it ends, and on which it answers a request while it runs. A new
// connection is no judge: ssh's forwarder and other proxies close one that brings no authorization
// at once, and a server that is only slow (stopped by a debugger, a swap storm) answers late.
#include "platform/crashReport.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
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
// :0 was lost", and the terminal's two lines; the same when another program had it close the
// program's connection.
std::string lostLogLine, lostTerminalText, closedLogLine, closedTerminalText;
// ... and without a watching connection, which alone could have told which of the two it was.
std::string brokenLogLine, brokenTerminalText;
std::atomic<bool> ending{false};
// A connection of its own to the server, which Xlib leaves alone once it is open: the server's end
// closes it, and while the server runs it answers this file's questions there.
int watchConnection = -1;
std::atomic<bool> onXServer{false}; // the windowing library's driver is X11's
// How long a fault waits for the server's end: a dying server closes its connections within
// moments, one after the other; silence (a stopped or slow server) leaves the fault a crash.
constexpr int faultPatienceMs = 5000;

// What the server sent on the watching connection, read in the protocol's units: 32 bytes, and a
// reply's or a generic event's data after them. Xlib reads nothing there after the connection's
// opening: the bytes are this file's. Only calls that a signal handler may make, on plain values.
struct WatchTalk {
    unsigned char unit[32];
    size_t unitFill = 0;
    uint64_t skipping = 0; // bytes of the unit before that are still to come
    uint64_t replies = 0;  // replies read so far
};
WatchTalk watchTalk;
std::atomic<bool> watchEnded{false}; // the server closed the watching connection (or it failed)
std::atomic<bool> watchRefused{false}; // the server refused to open it (before: none was tried yet)
std::atomic<int> watchAsker{0};      // the thread that talks on the watching connection now

void takeServerBytes(const unsigned char* bytes, size_t size) {
    WatchTalk& talk = watchTalk;
    while (size > 0) {
        if (talk.skipping > 0) {
            const size_t skipped = size_t((std::min<uint64_t>)(talk.skipping, size));
            talk.skipping -= skipped;
            bytes += skipped;
            size -= skipped;
            continue;
        }
        const size_t taken = (std::min)(size, sizeof talk.unit - talk.unitFill);
        std::memcpy(talk.unit + talk.unitFill, bytes, taken);
        talk.unitFill += taken;
        bytes += taken;
        size -= taken;
        if (talk.unitFill < sizeof talk.unit)
            continue;
        talk.unitFill = 0;
        constexpr unsigned char reply = 1, genericEvent = 35;
        if (talk.unit[0] == reply || (talk.unit[0] & 0x7f) == genericEvent) {
            uint32_t words = 0; // in the connection's byte order, which is this machine's (Xlib's choice)
            std::memcpy(&words, talk.unit + 4, sizeof words);
            talk.skipping = uint64_t(words) * 4;
        }
        if (talk.unit[0] == reply)
            ++talk.replies;
    }
}

// Reads what the server sent until nothing more is there; false once the connection has ended.
bool readServerBytes() {
    unsigned char buffer[512];
    for (;;) {
        const ssize_t n = recv(watchConnection, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            takeServerBytes(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        watchEnded.store(true);
        return false;
    }
}

long elapsedMs(const timespec& since) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// Asks the server on the watching connection for its input focus, a request any running server
// answers, and waits for the answer or the connection's end, `limitMs` at most (below 0: for as long
// as the server neither answers nor ends). Only calls that a signal handler may make.
XServerAnswer askWatchingConnection(int limitMs) {
    if (watchEnded.load())
        return XServerAnswer::Ended;
    if (watchConnection < 0)
        return watchRefused.load() ? XServerAnswer::Unwatched : XServerAnswer::Silent;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // One asker at a time: another thread's question is waited for; a question that this thread
    // left when a signal came (its handler asks again) gets no answer here.
    const int self = int(syscall(SYS_gettid));
    for (int expected = 0; !watchAsker.compare_exchange_strong(expected, self); expected = 0) {
        if (expected == self)
            return XServerAnswer::Silent;
        if (limitMs >= 0 && elapsedMs(start) >= limitMs)
            return watchEnded.load() ? XServerAnswer::Ended : XServerAnswer::Silent;
        const timespec step{0, 5 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    XServerAnswer answer = XServerAnswer::Silent;
    // GetInputFocus: the request's number and its length in four-byte words.
    const uint16_t length = 1;
    unsigned char request[4] = {43, 0, 0, 0};
    std::memcpy(request + 2, &length, sizeof length);
    if (!readServerBytes() || watchEnded.load()) {
        answer = XServerAnswer::Ended;
    } else if (send(watchConnection, request, sizeof request, MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(sizeof request) &&
               errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        watchEnded.store(true);
        answer = XServerAnswer::Ended;
    } else {
        const uint64_t before = watchTalk.replies;
        for (;;) {
            const long left = limitMs < 0 ? 1000 : limitMs - elapsedMs(start);
            if (left <= 0)
                break;
            pollfd waiting{watchConnection, POLLIN, 0};
            if (poll(&waiting, 1, int((std::min)(left, 1000L))) < 0 && errno != EINTR)
                break;
            if (!readServerBytes()) {
                answer = XServerAnswer::Ended;
                break;
            }
            if (watchTalk.replies > before) {
                answer = XServerAnswer::Answered;
                break;
            }
        }
    }
    watchAsker.store(0);
    return answer;
}

#if defined(SDL_VIDEO_DRIVER_X11)
Display* watchDisplay = nullptr; // kept open for the whole run
#endif

#if defined(SDL_VIDEO_DRIVER_X11)
// The watching connection, opened once; where the server refuses it (a server at its limit of
// clients), the log says so: a broken connection can then not be told from a lost server.
void openWatchingConnection() {
    if (!watchDisplay) {
        const char* display = std::getenv("DISPLAY");
        if ((watchDisplay = XOpenDisplay(display)))
            watchConnection = ConnectionNumber(watchDisplay);
        else if (!watchRefused.exchange(true))
            logPlatformLine("[SDL] WARNING: The X server %s refused a second connection of the program's (it takes no more "
                            "clients, or refused its authorization): should the connection break, nothing can tell "
                            "whether the server ended or another program closed it",
                            escapeControlCharacters(display ? display : "").c_str());
    }
    onXServer.store(true);
}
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
    // The server that closed this connection and runs on answers on the watching one; a server
    // that ended closes that one too. One that does neither for long could no longer be reached.
    const XServerAnswer server = askWatchingConnection(brokenConnectionPatienceMs);
    if (server == XServerAnswer::Unwatched) {
        forgetDisplay();
        writeAll(endWords.logDescriptor, brokenLogLine.data(), brokenLogLine.size());
        tellTerminal(brokenTerminalText.c_str());
    } else if (server != XServerAnswer::Answered) {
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
    if (isErrorBoxProcess()) { // the box's own connection: the program's lines are not written there
        if (isOwnResourceGone(display, *error))
            endErrorBoxForDestroyedWindow();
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
    brokenLogLine = "[SDL] FATAL: The connection to the X server " + escapeControlCharacters(shown) +
                    " broke: the server ended, or another program closed the connection (no connection of the "
                    "program's own could tell which)\n";
    brokenTerminalText =
        formatEndText(endWords.program, "lost the connection to the display " + shown,
                      "Its X server ended or could no longer be reached, or a tool or a desktop's force quit (xkill) ended "
                      "the connection; start " + endWords.startAgain + " again once the display is back.",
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
    openWatchingConnection();
#endif
}

void watchXServerForTheCrashBox() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* display = std::getenv("DISPLAY");
    if (watching && display && *display)
        openWatchingConnection();
#endif
}

XServerAnswer askXServer(int limitMs) { return onXServer.load() ? askWatchingConnection(limitMs) : XServerAnswer::Silent; }

bool isXServerGone() { return askXServer(faultPatienceMs) == XServerAnswer::Ended; }

void endForLostXServer() {
    waitIfAnotherEnds();
    tellOfLostServer();
    // Inside a fault nothing else can be done safely (the log is unbuffered): the system call
    // itself, since a sanitizer's _exit flushes the C library's streams first.
    syscall(SYS_exit_group, 1);
    _exit(1);
}
