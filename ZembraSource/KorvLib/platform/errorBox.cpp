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
// - a box given up because the X server went away ends the program as that loss.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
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
#endif

namespace {

std::atomic<bool> boxShown{false};
bool insideBoxProcess = false;     // set in a process that draws a box, and only there
constexpr int boxLostItsDisplay = 2; // a box process's exit code when its display connection broke

// The box that this thread shows, and the processes that the library started for it. Plain values:
// the fork handlers read them where nothing may be allocated.
struct BoxInProgress {
    bool active = false;
    int reports[2] = {-1, -1}; // the keepers' reports: the wait status of each box process
    int started = 0;           // box processes that the library started
    int reported = 0;          // reports read
    int lastStatus = 0;        // the wait status in the last report read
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
    int status = 0;
    while (box.reports[0] >= 0 && read(box.reports[0], &status, sizeof status) == sizeof status) {
        ++box.reported;
        box.lastStatus = status;
    }
}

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
    sigset_t set = stopSignalSet();
    sigaddset(&set, SIGCHLD);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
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
    const pid_t child = _Fork(); // no fork handlers: the program's state is not this copy's to mend
    if (child <= 0) {
        becomeTheBox(child == 0 ? keeper : 0); // without a child of its own, this process is the box
        return;
    }
    int status = 0;
    for (;;) {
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
    syscall(SYS_write, box.reports[1], &status, sizeof status);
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

// A box process that did not end through the box itself: a signal, or its display lost.
bool endedFromOutside(int status) { return WIFSIGNALED(status) || WEXITSTATUS(status) == boxLostItsDisplay; }

std::string describeBoxEnd(bool reported, int status) {
    if (!reported)
        return "its process was ended by a signal";
    if (WIFSIGNALED(status)) {
        const char* name = strsignal(WTERMSIG(status));
        return "its process was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + (name ? name : "?") + ")";
    }
    if (WEXITSTATUS(status) == boxLostItsDisplay)
        return "it lost its connection to the display";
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

// "" when a display server answers, where the library's box (X11) or zenity (X11 or Wayland) can
// show the message; else why none can.
std::string findNoDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
#if defined(SDL_VIDEO_DRIVER_X11)
    if (x && *x) {
        if (Display* display = XOpenDisplay(x)) {
            XCloseDisplay(display);
            return "";
        }
    }
#endif
    if (wayland && *wayland) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string path = *wayland == '/' ? wayland : std::string(runtime ? runtime : "") + "/" + wayland;
        if ((*wayland == '/' || runtime) && canConnectTo(path))
            return "";
    }
    std::string why = "no display server answered (";
    why += x && *x ? std::string("no X server at ") + x : "DISPLAY is not set";
    why += wayland && *wayland ? std::string(", no Wayland server at ") + wayland : "";
    return why + ")";
}

} // namespace

void watchErrorBoxProcesses() { pthread_atfork(beforeFork, nullptr, inForkedProcess); }

bool isErrorBoxShown() { return boxShown.load(); }

bool isErrorBoxProcess() { return insideBoxProcess; }

void endErrorBoxForLostDisplay() { exitNow(boxLostItsDisplay); }

void showErrorBox(const char* title, const char* text) {
    if (!canShowErrorBox())
        return;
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
    // A box given up because the X server went away: that loss is what ends the program. A server
    // that ends closes its connections one after the other: when the box's went first, the
    // program's own follows within moments (a box whose connection another program closed leaves
    // the server there).
    const bool boxLostItsServer = box.refuseNext ? box.refusedWithReport && WIFEXITED(box.refusedStatus) &&
                                                       WEXITSTATUS(box.refusedStatus) == boxLostItsDisplay
                                                 : lastReported && WIFEXITED(box.lastStatus) &&
                                                       WEXITSTATUS(box.lastStatus) == boxLostItsDisplay;
    for (int look = 0; look < (boxLostItsServer ? 20 : 1); ++look) {
        if (isXServerGone())
            endForLostXServer();
        if (boxLostItsServer)
            SDL_Delay(100);
    }
    if (box.refuseNext)
        std::printf("[SDL] The error box went before it was closed: %s; no second box is shown\n",
                    describeBoxEnd(box.refusedWithReport, box.refusedStatus).c_str());
    else if (!shown)
        std::printf("[SDL] The error box could not be shown: %s\n",
                    lastReported && endedFromOutside(box.lastStatus) ? describeBoxEnd(true, box.lastStatus).c_str()
                    : libraryError.empty() ? "the windowing library gave no reason"
                                           : escapeControlCharacters(libraryError).c_str());
}
