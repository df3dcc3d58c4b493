#include "inputWatchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define REPLAY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define REPLAY_SANITIZED 1
#endif
#endif
#ifdef REPLAY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

std::mutex watchMutex;
std::condition_variable watchWake;
std::thread watcher;
double limit = 0;
bool active = false, stopping = false;
std::string label;
const uint8_t* bytes = nullptr;
size_t byteCount = 0;
double cpuAtStart = 0, wallAtStart = 0;
// Made when the input starts: a crash keeps the input without building anything.
std::string hungFile, crashFile, crashLine;

// The file that keeps the current input: the prefix and its label, without separators.
std::string keptInputFile(const char* prefix) {
    std::string name = prefix + label;
    for (char& c : name)
        if (c == '/' || c == ' ')
            c = '-';
    return name;
}

// Writes bytes whole, with calls a signal handler may make.
void writeAll(int descriptor, const void* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t wrote = write(descriptor, static_cast<const char*>(data) + done, size - done);
        if (wrote <= 0)
            return;
        done += size_t(wrote);
    }
}

// The current input into its file beside the run.
void keepInput(const std::string& file) {
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return;
    writeAll(descriptor, bytes, byteCount);
    close(descriptor);
}

// Keeps the input that crashed and names it, once: the sanitizer's report or the signal follows.
void keepCrashedInput() {
    static std::atomic<bool> kept{false};
    if (!active || kept.exchange(true))
        return;
    keepInput(crashFile);
    writeAll(STDERR_FILENO, crashLine.data(), crashLine.size());
}

void onFatalSignal(int signal) {
    keepCrashedInput();
    raise(signal); // the handler was reset: the signal ends the process as it would have
}

// Traps and aborts end the process by a signal; the sanitizers' reports (a bad read, undefined
// behaviour) call back before they end it, and keep their own handlers for the signals they report.
void watchForCrashes() {
    std::vector<int> signals{SIGILL, SIGABRT, SIGTRAP};
#ifdef REPLAY_SANITIZED
    __sanitizer_set_death_callback(keepCrashedInput);
#else
    signals.insert(signals.end(), {SIGSEGV, SIGBUS, SIGFPE});
#endif
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : signals)
        sigaction(signal, &action, nullptr);
}

double clockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Writes the hung input beside the run and ends the process at once: the input is still running
// on the main thread, so nothing may be torn down under it.
[[noreturn]] void reportHung(double cpu, double wall) {
    keepInput(hungFile);
    std::fprintf(stderr,
                 "fuzzReplay: %s still running after %.1f s of processor time (%.1f s in all, the limit %.0f s): "
                 "the input is in %s\n",
                 label.c_str(), cpu, wall, limit, hungFile.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

void watch() {
    std::unique_lock<std::mutex> lock(watchMutex);
    while (!stopping) {
        watchWake.wait_for(lock, std::chrono::milliseconds(100));
        if (!active)
            continue;
        const double cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuAtStart;
        const double wall = clockSeconds(CLOCK_MONOTONIC) - wallAtStart;
        if (cpu > limit || wall > 12 * limit)
            reportHung(cpu, wall);
    }
}

} // namespace

void startInputWatchdog(double limitSeconds) {
    limit = limitSeconds;
    watchForCrashes();
    watcher = std::thread(watch);
}

void stopInputWatchdog() {
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        stopping = true;
    }
    watchWake.notify_one();
    watcher.join();
}

void inputStarts(const std::string& name, const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(watchMutex);
    label = name;
    bytes = data;
    byteCount = size;
    hungFile = keptInputFile("hung-");
    crashFile = keptInputFile("crash-");
    crashLine = "fuzzReplay: " + label + " crashed: the input is in " + crashFile + "\n";
    cpuAtStart = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    wallAtStart = clockSeconds(CLOCK_MONOTONIC);
    active = true;
}

double inputDone() {
    std::lock_guard<std::mutex> lock(watchMutex);
    active = false;
    return clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuAtStart;
}
