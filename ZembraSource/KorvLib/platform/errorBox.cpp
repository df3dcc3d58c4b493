// The error box of a fatal end, and the processes that the windowing library starts to show it.
//
// The library draws its box in a process of its own, forked from the thread that shows the box. When
// that process ends otherwise than through the box (a signal, a display gone) it forks again to show
// the same message through zenity, and it counts zenity's every exit below 128 as the box shown, even
// zenity's failure to open the display. So here:
// - a box is tried only where a display server answers; otherwise the log says so;
// - every process that the library forks for the box forks once more: the box goes on in the new
//   process, and the first one keeps it. The keeper has no other child, so it learns exactly how the
//   box ended (no signal is shared with other children); it passes a stop signal, to the box or to
//   itself, on to the program, which ends at once through its stop, and it reports the box's end;
// - after a box whose process was ended by a signal or lost its display, the library shows no
//   second box: its next process ends at once, and the log tells why the box went;
// - a box given up because the X server went away ends the program as that loss: its end seen on
//   the program's own watching connection, however long a loaded machine takes to show it;
// - a box that zenity could not show (it found no display it could open) is not counted as shown,
//   whatever the library says: the keeper passes zenity's words on to the log and reads them;
// - a crash's box is shown by a new copy of the program (started with errorBoxProgramArgument): the
//   crashed one may hold its own connection's lock, or the library's, in a thread it interrupted.
#include "platform/crashReport.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

extern char** environ;

namespace {

std::atomic<bool> boxShown{false};
bool insideBoxProcess = false;        // set in a process that draws a box, and only there
constexpr int boxLostItsDisplay = 2;   // a box process's exit code when its display connection broke
constexpr int boxWindowDestroyed = 3;  // ... when another program destroyed its window
// What a box process's keeper reports: how the process ended, and whether it said that it could
// not open a display (zenity's toolkit, which then ends with exit code 1 as a closed box does).
struct BoxReport {
    int status = 0;
    int noDisplay = 0;
};

// The box that this thread shows, and the processes that the library started for it. Plain values:
// the fork handlers read them where nothing may be allocated.
struct BoxInProgress {
    bool active = false;
    int reports[2] = {-1, -1}; // the keepers' reports: the wait status of each box process
    int started = 0;           // box processes that the library started
    int reported = 0;          // reports read
    int lastStatus = 0;        // the wait status in the last report read
    bool lastNoDisplay = false; // the last box process said that it could not open a display
    bool refuseNext = false;   // the library's next box process ends at once: no second box
    bool refusedWithReport = false;
    int refusedStatus = 0; // how the box before the refused one ended, when its keeper reported it
};
thread_local BoxInProgress box;
pid_t boxOwner = 0; // the program's process, for the processes of the box

[[noreturn]] void exitNow(int code) {
    // The system call itself: the sanitizers' exit would run their end of process in a copy of the
    // program whose other threads are gone.
    syscall(SYS_exit_group, code);
    _exit(code);
}

void readReports() {
    BoxReport report;
    while (box.reports[0] >= 0 && read(box.reports[0], &report, sizeof report) == sizeof report) {
        ++box.reported;
        box.lastStatus = report.status;
        box.lastNoDisplay = report.noDisplay != 0;
    }
}

// What the box process writes to its standard error, passed on to the program's and read on the way
// (a plain buffer: the keeper is a copy of a program with other threads, and allocates nothing).
struct BoxWords {
    int from = -1;
    char kept[4096];
    size_t keptSize = 0;
    bool noDisplay = false;

    void take() {
        char buffer[1024];
        for (;;) {
            const ssize_t n = read(from, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            syscall(SYS_write, STDERR_FILENO, buffer, size_t(n));
            for (ssize_t i = 0; i < n; ++i) {
                if (keptSize == sizeof kept)
                    keptSize = 0;
                kept[keptSize++] = buffer[i];
                static const char said[] = "cannot open display";
                if (keptSize >= sizeof said - 1 && std::memcmp(kept + keptSize - (sizeof said - 1), said, sizeof said - 1) == 0)
                    noDisplay = true;
                if (buffer[i] == '\n')
                    keptSize = 0;
            }
        }
    }
};

// The keeper's answer to a stop signal: the program ends through its stop, and this process with it
// (it ends when its parent does).
[[noreturn]] void passStopOn(int signal) {
    syscall(SYS_kill, boxOwner, signal);
    for (;;)
        syscall(SYS_ppoll, nullptr, 0, nullptr, nullptr, 0);
}

// The process that draws the box (or becomes zenity): it ends with its keeper, and at once on a stop
// signal of its own, alone or with its process group (Ctrl-C). It is the library's, not the
// program's: a fault there is no crash of the program, and its reports are not written.
void becomeTheBox(pid_t keeper) {
    insideBoxProcess = true;
    if (keeper > 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != keeper)
            exitNow(1); // the keeper ended before the line above
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(signal, &byDefault, nullptr);
    // Nothing blocked, as in a new program: neither the keeper's signals nor those that the
    // windowing library blocks in the thread that showed the box, which zenity would keep.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(box.reports[0]);
    close(box.reports[1]);
}

// In the process that the library forked for the box: the box goes on in a child, and this process
// waits for that child's end (its only child), then ends as it did after reporting it. The stop
// signals are taken here rather than by a handler: the thread checker would hold a handler back in
// a process forked from threads.
void keepTheBox() {
    sigset_t watched = stopSignalSet();
    sigaddset(&watched, SIGCHLD);
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    const pid_t keeper = getpid();
    int words[2] = {-1, -1};
    const bool wordsPassed = pipe2(words, O_CLOEXEC) == 0;
    const pid_t child = _Fork(); // no fork handlers: the program's state is not this copy's to mend
    if (child <= 0) {
        if (child == 0 && wordsPassed)
            dup2(words[1], STDERR_FILENO);
        if (wordsPassed) {
            close(words[0]);
            close(words[1]);
        }
        becomeTheBox(child == 0 ? keeper : 0); // without a child of its own, this process is the box
        return;
    }
    BoxWords said;
    if (wordsPassed) {
        close(words[1]);
        said.from = words[0];
        fcntl(said.from, F_SETFL, O_NONBLOCK);
    }
    int status = 0;
    for (;;) {
        said.take();
        siginfo_t info;
        const timespec step{0, 100 * 1000 * 1000};
        const long taken = syscall(SYS_rt_sigtimedwait, &watched, &info, &step, _NSIG / 8);
        if (taken > 0 && isStopSignal(int(taken)))
            passStopOn(int(taken));
        const long ended = syscall(SYS_wait4, child, &status, WNOHANG, nullptr);
        if (ended == child)
            break;
        if (ended < 0 && errno != EINTR)
            exitNow(1);
    }
    said.take();
    const BoxReport report{status, said.noDisplay ? 1 : 0};
    syscall(SYS_write, box.reports[1], &report, sizeof report);
    if (WIFSIGNALED(status)) {
        if (isStopSignal(WTERMSIG(status)))
            passStopOn(WTERMSIG(status));
        exitNow(128 + WTERMSIG(status));
    }
    exitNow(WEXITSTATUS(status));
}

// Fork handlers, for the forks of a thread that shows a box: those are the library's box processes.
void beforeFork() {
    if (!box.active)
        return;
    boxOwner = getpid();
    if (box.started++ == 0 || box.refuseNext)
        return;
    // The library tries once more: only after a box that could not be drawn, and while the X server
    // is there (its loss is told as such once the library gives up).
    const int before = box.reported;
    readReports();
    const bool reported = box.reported > before;
    const bool drawnOrFailed = reported && WIFEXITED(box.lastStatus) && WEXITSTATUS(box.lastStatus) == 0;
    if (!drawnOrFailed || isXServerGone()) {
        box.refuseNext = true;
        box.refusedWithReport = reported;
        box.refusedStatus = box.lastStatus;
    }
}

void inForkedProcess() {
    if (!box.active)
        return;
    if (box.refuseNext)
        exitNow(0); // read by the library as a box closed without an answer
    // The process ends with the program, even when the program's end is sudden (a crash, SIGKILL).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxOwner)
        exitNow(1); // the program ended before the line above
    keepTheBox();
}

// A box process that did not end through the box itself: a signal, its display lost, or its window
// destroyed.
bool endedFromOutside(int status) {
    return WIFSIGNALED(status) || WEXITSTATUS(status) == boxLostItsDisplay || WEXITSTATUS(status) == boxWindowDestroyed;
}

// `server`: what the X server said after the box's connection broke.
std::string describeBoxEnd(bool reported, int status, XServerAnswer server) {
    if (!reported)
        return "its process was ended by a signal";
    if (WIFSIGNALED(status)) {
        const char* name = strsignal(WTERMSIG(status));
        return "its process was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + (name ? name : "?") + ")";
    }
    if (WEXITSTATUS(status) == boxLostItsDisplay)
        return server == XServerAnswer::Answered    ? "its connection to the display was closed by another program"
               : server == XServerAnswer::Unwatched ? "its connection to the display broke (the X server ended, or "
                                                      "another program closed the connection)"
                                                    : "it lost its connection to the display";
    if (WEXITSTATUS(status) == boxWindowDestroyed)
        return "its window was destroyed by another program";
    return "its process ended with exit code " + std::to_string(WEXITSTATUS(status));
}

bool canConnectTo(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int endpoint = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (endpoint < 0)
        return false;
    const bool connected = connect(endpoint, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(endpoint);
    return connected;
}

// Whether a server takes connections at the X display ("[host]:number[.screen]"): its local socket
// (the abstract name, then the file) or its network address. Nothing is sent: a server that
// refused the program's connection is told apart from none at all.
bool doesXServerTakeConnections(const std::string& display) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = display.substr(0, colon);
    if (const size_t slash = host.find('/'); slash != std::string::npos)
        host = host.substr(slash + 1);
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        const int endpoint = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected =
            endpoint >= 0 && connect(endpoint, reinterpret_cast<const sockaddr*>(&address),
                                     socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
        if (endpoint >= 0)
            close(endpoint);
        return connected || canConnectTo(path);
    }
    addrinfo wanted{}, *found = nullptr;
    wanted.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + std::stoi(number)).c_str(), &wanted, &found) != 0)
        return false;
    bool connected = false;
    for (const addrinfo* at = found; at && !connected; at = at->ai_next) {
        const int endpoint = socket(at->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connected = endpoint >= 0 && connect(endpoint, at->ai_addr, at->ai_addrlen) == 0;
        if (endpoint >= 0)
            close(endpoint);
    }
    freeaddrinfo(found);
    return connected;
}

// The X server at the display refused the program's connection: its words.
std::string refusedBy(const std::string& display) {
    return "the X server at " + display + " refused the connection (it did not take the program's authorization, see "
                                          "XAUTHORITY, or it takes no more clients)";
}

// "" when a display server answers, where the library's box (X11) or zenity (X11 or Wayland) can
// show the message; else why none can.
std::string findNoDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool refused = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (x && *x) {
        if (Display* display = XOpenDisplay(x)) {
            XCloseDisplay(display);
            return "";
        }
        refused = doesXServerTakeConnections(x);
    }
#endif
    if (wayland && *wayland) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string path = *wayland == '/' ? wayland : std::string(runtime ? runtime : "") + "/" + wayland;
        if ((*wayland == '/' || runtime) && canConnectTo(path))
            return "";
    }
    std::string why = "no display server answered (";
    why += !(x && *x) ? "DISPLAY is not set" : refused ? refusedBy(x) : std::string("no X server at ") + x;
    why += wayland && *wayland ? std::string(", no Wayland server at ") + wayland : "";
    return why + ")";
}

} // namespace

void watchErrorBoxProcesses() { pthread_atfork(beforeFork, nullptr, inForkedProcess); }

bool isErrorBoxShown() { return boxShown.load(); }

bool isErrorBoxProcess() { return insideBoxProcess; }

void endErrorBoxForLostDisplay() { exitNow(boxLostItsDisplay); }

void endErrorBoxForDestroyedWindow() { exitNow(boxWindowDestroyed); }

std::string describeNoDisplayFound() {
    const char* x = std::getenv("DISPLAY");
    if (x && *x && doesXServerTakeConnections(x))
        return refusedBy(x);
    return "no display was found (neither an X server nor Wayland answered)";
}

void showErrorBox(const char* title, const char* text) {
    if (!canShowErrorBox()) {
        // A display was looked for and none found: the log says that no box was shown, and why.
        if (choseOffscreenUnasked(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
            const std::string noDisplay = findNoDisplay();
            if (!noDisplay.empty())
                std::printf("[SDL] The error box could not be shown: %s\n", escapeControlCharacters(noDisplay).c_str());
        }
        return;
    }
    const std::string noDisplay = findNoDisplay();
    if (!noDisplay.empty()) {
        std::printf("[SDL] The error box could not be shown: %s\n", escapeControlCharacters(noDisplay).c_str());
        return;
    }
    boxShown.store(true);
    hideWindowUnderErrorBox();
    box = BoxInProgress{};
    if (pipe2(box.reports, O_CLOEXEC) == 0)
        fcntl(box.reports[0], F_SETFL, O_NONBLOCK);
    box.active = true;
    SDL_ClearError();
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
    const std::string libraryError = SDL_GetError();
    box.active = false;
    const int before = box.reported;
    readReports();
    const bool lastReported = box.reported > before;
    close(box.reports[0]);
    close(box.reports[1]);
    // A box whose connection broke: the server ended, or another program had it close the box's
    // connection. The server's end is seen on the program's own watching connection, which it
    // closes after the box's, moments later or, on a loaded machine, seconds; a server that runs on
    // answers there.
    const bool boxLostItsConnection = box.refuseNext ? box.refusedWithReport && WIFEXITED(box.refusedStatus) &&
                                                           WEXITSTATUS(box.refusedStatus) == boxLostItsDisplay
                                                     : lastReported && WIFEXITED(box.lastStatus) &&
                                                           WEXITSTATUS(box.lastStatus) == boxLostItsDisplay;
    const XServerAnswer server = boxLostItsConnection ? askXServer(brokenConnectionPatienceMs) : XServerAnswer::Silent;
    if (server == XServerAnswer::Ended)
        endForLostXServer();
    if (box.refuseNext)
        std::printf("[SDL] The error box went before it was closed: %s; no second box is shown\n",
                    describeBoxEnd(box.refusedWithReport, box.refusedStatus, server).c_str());
    else if (!shown)
        std::printf("[SDL] The error box could not be shown: %s\n",
                    lastReported && endedFromOutside(box.lastStatus) ? describeBoxEnd(true, box.lastStatus, server).c_str()
                    : libraryError.empty() ? "the windowing library gave no reason"
                                           : escapeControlCharacters(libraryError).c_str());
    else if (lastReported && box.lastNoDisplay && WIFEXITED(box.lastStatus) && WEXITSTATUS(box.lastStatus) != 0)
        // Counted as shown by the library, which takes any exit of zenity's below 128 for an answer.
        std::printf("[SDL] The error box could not be shown: zenity could not open a display (it ended with exit code %d)\n",
                    WEXITSTATUS(box.lastStatus));
}

// The argument that makes a new copy of the program show a crashed copy's box (runErrorBoxProgramIfAsked).
static const char errorBoxProgramArgument[] = "--show-crash-box";

// A line of the crash's end on the log, where nothing may be formatted.
void logCrashBoxLine(const char* a, const char* b = "", const char* c = "", const char* d = "") {
    CrashLine line;
    line.text("[SDL] No crash box is shown: ");
    line.text(a);
    line.text(b);
    line.text(c);
    line.text(d);
    line.writeTo(STDOUT_FILENO);
}

void showCrashErrorBox(const char* title, const char* text) {
    boxShown.store(true); // a stop signal now ends the program at once
    char window[24];
    CrashLine number;
    number.number((long long)mainWindowOnX.load());
    std::memcpy(window, number.buffer, size_t(number.length));
    window[number.length] = 0;
    // The copy says on this pipe that it is the program come to show the box; a copy that could not
    // be started says why (its error number).
    int told[2] = {-1, -1};
    if (pipe2(told, O_CLOEXEC) != 0)
        told[0] = told[1] = -1;
    char toldText[16] = "-1";
    char program[] = "Zembra";
    char* arguments[] = {program, const_cast<char*>(errorBoxProgramArgument), const_cast<char*>(title),
                         const_cast<char*>(text), window, toldText, nullptr};
    const pid_t parent = getpid();
    const pid_t copy = _Fork(); // no fork handlers: they may wait on locks the fault left held
    if (copy == 0) {
        // It ends with the crashed program, and takes signals as a new program does.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            exitNow(1);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (told[1] >= 0) {
            const int kept = fcntl(told[1], F_DUPFD, 3); // without close-on-exec
            CrashLine keptNumber;
            keptNumber.number(kept);
            std::memcpy(toldText, keptNumber.buffer, size_t(keptNumber.length));
            toldText[keptNumber.length] = 0;
        }
        execve("/proc/self/exe", arguments, environ);
        const int failure = errno;
        if (told[1] >= 0)
            syscall(SYS_write, told[1], &failure, sizeof failure);
        exitNow(127);
    }
    if (told[1] >= 0)
        close(told[1]);
    if (copy < 0) {
        logCrashBoxLine("a copy of the program to show it could not be started (fork: ", strerrordesc_np(errno), ")");
    } else {
        int status = 0;
        while (syscall(SYS_wait4, copy, &status, 0, nullptr) < 0 && errno == EINTR) {
        }
        int word = 0;
        const ssize_t n = told[0] >= 0 ? read(told[0], &word, sizeof word) : -1;
        if (n == sizeof word) {
            logCrashBoxLine("a copy of the program to show it could not be started (/proc/self/exe: ", strerrordesc_np(word), ")");
        } else if (n != 1) {
            // Not this program (one started through the dynamic loader, which /proc/self/exe then names).
            char started[512];
            const ssize_t length = readlink("/proc/self/exe", started, sizeof started - 1);
            started[length > 0 ? length : 0] = 0;
            CrashLine end;
            if (WIFSIGNALED(status)) {
                end.text("was ended by signal ");
                end.number(WTERMSIG(status));
            } else {
                end.text("ended with exit code ");
                end.number(WEXITSTATUS(status));
            }
            end.text(")");
            end.buffer[end.length] = 0;
            logCrashBoxLine("the program started again to show it did not show it (/proc/self/exe, ", started, ", ", end.buffer);
        }
    }
    if (told[0] >= 0)
        close(told[0]);
}

void runErrorBoxProgramIfAsked(int argc, char** argv) {
    if (argc != 6 || std::strcmp(argv[1], errorBoxProgramArgument) != 0)
        return;
    // The crashed copy learns that the box's program came.
    if (const int told = std::atoi(argv[5]); told > 2) {
        if (write(told, "!", 1) != 1)
            std::printf("[SDL] WARNING: the crashed copy could not be told that its box is shown\n");
        close(told);
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0); // the crashed copy's log, line by line as it does
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::signal(SIGPIPE, SIG_IGN);
    watchErrorBoxProcesses();
    watchXServer({"Zembra", "Zembra", STDOUT_FILENO, ""}); // the box's processes end quietly on a lost display
    watchXServerForTheCrashBox(); // a box whose connection another program closed is told so
#if defined(SDL_VIDEO_DRIVER_X11)
    // The crashed game's window would answer nothing behind the box: withdrawn, as a hidden one is.
    const unsigned long window = std::strtoul(argv[4], nullptr, 10);
    const char* display = std::getenv("DISPLAY");
    if (window != 0 && display && *display) {
        if (Display* connection = XOpenDisplay(display)) {
            const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // gone already
            XWithdrawWindow(connection, Window(window), DefaultScreen(connection));
            XSync(connection, False);
            XSetErrorHandler(before);
            XCloseDisplay(connection);
        }
    }
#endif
    showErrorBox(argv[2], argv[3]);
    std::fflush(nullptr);
    exitNow(0);
}
