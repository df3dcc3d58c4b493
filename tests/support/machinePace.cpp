#include "support/machinePace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <thread>
#include <unistd.h>

unsigned machineSlowness() {
    double load = 0;
    if (getloadavg(&load, 1) != 1)
        return 1;
    // The cores this process may run on (as `nproc` counts them): one core of a busy machine is slower
    // than all of them.
    cpu_set_t cores;
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return unsigned(load) / unsigned(count > 0 ? count : 1) + 1;
}

PacedLimit::PacedLimit(std::chrono::milliseconds alone)
    : start(std::chrono::steady_clock::now()), alone(alone), slowness(machineSlowness()) {}

bool PacedLimit::expired() {
    const unsigned now = machineSlowness();
    if (now > slowness)
        slowness = now;
    return std::chrono::steady_clock::now() - start >= alone * slowness;
}

std::chrono::seconds PacedLimit::granted() const {
    return std::chrono::duration_cast<std::chrono::seconds>(alone * slowness);
}

bool waitPaced(std::chrono::milliseconds alone, const std::function<bool()>& done, std::chrono::milliseconds step) {
    PacedLimit limit(alone);
    while (!limit.expired()) {
        if (done())
            return true;
        std::this_thread::sleep_for(step);
    }
    return done();
}

void endProcessAfterPacedLimit(std::chrono::seconds alone) {
    std::thread([alone] {
        PacedLimit limit(alone);
        while (!limit.expired())
            std::this_thread::sleep_for(std::chrono::seconds(1));
        std::fprintf(stderr, "[TEST] Still running after %lld s, the limit at the machine's pace\n",
                     static_cast<long long>(limit.granted().count()));
        kill(getpid(), SIGALRM);
    }).detach();
}
