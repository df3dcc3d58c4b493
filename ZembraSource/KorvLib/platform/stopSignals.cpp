// Ctrl-C, SIGTERM and SIGHUP end the program at any moment, start-up included: one thread waits
// for them (every other thread has them blocked), and the program ends through its normal end
// with exit code 128 + the signal. No work is done inside a signal handler. SIGPIPE ends nothing.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> stopSignal{0};
std::atomic<bool> mainLoopTakesStops{false};

const char* signalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
    }
}

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

[[noreturn]] void endForSignal(int signal) {
    std::printf("[SDL] Stopped by %s (signal %d): exit code %d\n", signalName(signal), signal, 128 + signal);
    endProcess(128 + signal);
}

void waitForStopSignals(sigset_t set) {
    prepareThreadForCrashReports(nullptr);
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    std::printf("[SDL] %s received: ending the program\n", signalName(signal));
    stopSignal.store(signal);
    quitRequested.store(true);
    // Once the main-thread loop runs, it ends the program between two frames, through the stop
    // steps of a quit. Before that (or when it does not come round within a few seconds, or on a
    // second signal) the program ends from here.
    if (mainLoopTakesStops.load()) {
        timespec step{0, 100 * 1000 * 1000};
        for (int i = 0; i < 50; ++i) {
            int again = sigtimedwait(&set, nullptr, &step);
            if (again > 0)
                break;
        }
    }
    endForSignal(signal);
}

// The windowing library draws an error box in a process of its own, forked from the thread that
// shows it (X11). That process would inherit the blocked stop signals without the thread that
// takes them, and outlive the program with its box on the screen. It takes them at their default
// action instead, which ends it at once: a handler there might never run, since the thread checker
// (make tsan) holds back every handler of a process forked from threads. The thread showing the box
// learns from the process's end (SIGCHLD, blocked in every thread and taken here) that a stop
// signal ended it, and sends that signal on to the program.
thread_local bool showingBox = false;
pid_t boxOwner = 0; // the program's process, for the box's process

sigset_t childEndSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    return set;
}

// The end report of a child that has ended, if one is waiting.
bool takeChildEnd(siginfo_t& info) {
    const sigset_t set = childEndSet();
    const timespec none{0, 0};
    return sigtimedwait(&set, &info, &none) == SIGCHLD;
}

bool isStopSignal(int signal) { return signal == SIGINT || signal == SIGTERM || signal == SIGHUP; }

void beforeFork() {
    if (showingBox)
        boxOwner = getpid();
}

void inForkedProcess() {
    if (!showingBox)
        return;
    // The box's process ends with the program...
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxOwner)
        _exit(1); // the program ended before the line above
    // ...and at once on a stop signal of its own, alone or with its process group (Ctrl-C).
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigset_t set = stopSignalSet();
    sigaddset(&set, SIGCHLD);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &byDefault, nullptr);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// After the box: a stop signal that ended the box's process goes to the program, which ends through
// its own stop (the watcher takes it); this thread waits for that end.
void passOnTheBoxStop() {
    siginfo_t info{};
    while (takeChildEnd(info)) {
        if (info.si_code != CLD_KILLED || !isStopSignal(info.si_status))
            continue;
        kill(getpid(), info.si_status);
        for (;;)
            pause();
    }
}

} // namespace

void markErrorBoxThread(bool showing) {
    siginfo_t earlier{};
    if (showing)
        while (takeChildEnd(earlier)) { // an end before the box's would hide the box's (one is kept)
        }
    showingBox = showing;
    if (!showing)
        passOnTheBoxStop();
}

void watchStopSignals() {
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    // The windowing library would turn these signals into a quit event that nobody reads during
    // the start-up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A reader that has gone (a closed terminal, `| head`) is no reason to end: a write to it fails
    // and the program goes on, or ends with its own exit code.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t set = stopSignalSet();
    // Blocked here, before any other thread exists: every thread started later inherits the mask,
    // so only the watcher ever takes these signals.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The end of the error box's process is read from its report (see above), which only stays
    // waiting while no thread takes it.
    const sigset_t childEnds = childEndSet();
    pthread_sigmask(SIG_BLOCK, &childEnds, nullptr);
    pthread_atfork(beforeFork, nullptr, inForkedProcess);
    std::thread(waitForStopSignals, set).detach();
}

void takeStopSignalsInMainLoop() { mainLoopTakesStops.store(true); }

void endIfStopSignalled() {
    int signal = stopSignal.load();
    if (signal == 0)
        return;
    if (quitHook)
        quitHook();
    endForSignal(signal);
}
