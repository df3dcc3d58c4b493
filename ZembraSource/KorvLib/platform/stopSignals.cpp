// Ctrl-C, SIGTERM and SIGHUP end the program at any moment, start-up included: one thread waits
// for them (every other thread has them blocked), and the program ends through its normal end
// with exit code 128 + the signal. No work is done inside a signal handler. SIGPIPE ends nothing.
// A process forked from any thread of the program (the program's own, or one of the windowing
// library's, which block signals of their own) begins with nothing blocked: what the program or a
// library starts (dbus-launch and the session bus's daemon, zenity, a web browser) keeps its mask
// across its exec, and would outlive every stop signal.
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <pthread.h>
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

[[noreturn]] void endForSignal(int signal) {
    std::printf("[SDL] Stopped by %s (signal %d): exit code %d\n", signalName(signal), signal, 128 + signal);
    endProcess(128 + signal);
}

void unblockEverySignal() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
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
    // second signal) the program ends from here, and at once while an error box is shown: the
    // program is ending anyway, and the thread that showed the box waits for it.
    if (mainLoopTakesStops.load()) {
        timespec step{0, 100 * 1000 * 1000};
        for (int i = 0; i < 50 && !isErrorBoxShown(); ++i) {
            int again = sigtimedwait(&set, nullptr, &step);
            if (again > 0)
                break;
        }
    }
    endForSignal(signal);
}

} // namespace

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

bool isStopSignal(int signal) { return signal == SIGINT || signal == SIGTERM || signal == SIGHUP; }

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
    // The error box's processes take these signals at their default action (errorBox.cpp); every
    // other forked process unblocks everything (after the box's handler, whose keeper keeps its own).
    watchErrorBoxProcesses();
    pthread_atfork(nullptr, nullptr, unblockEverySignal);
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
