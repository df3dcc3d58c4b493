#include "inputWatchdog.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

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

double clockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Writes the hung input beside the run and ends the process at once: the input is still running
// on the main thread, so nothing may be torn down under it.
[[noreturn]] void reportHung(double cpu, double wall) {
    std::string name = "hung-" + label;
    for (char& c : name)
        if (c == '/' || c == ' ')
            c = '-';
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
        if (byteCount)
            std::fwrite(bytes, 1, byteCount, f);
        std::fclose(f);
    }
    std::fprintf(stderr,
                 "fuzzReplay: %s still running after %.1f s of processor time (%.1f s in all, the limit %.0f s): "
                 "the input is in %s\n",
                 label.c_str(), cpu, wall, limit, name.c_str());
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
    cpuAtStart = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    wallAtStart = clockSeconds(CLOCK_MONOTONIC);
    active = true;
}

double inputDone() {
    std::lock_guard<std::mutex> lock(watchMutex);
    active = false;
    return clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuAtStart;
}
