#include "support/machinePace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

unsigned machineSlowness() {
    double load = 0;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (getloadavg(&load, 1) != 1 || cores < 1)
        return 1;
    return unsigned(load) / unsigned(cores) + 1;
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
