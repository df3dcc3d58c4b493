#include "support/machinePace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The load average over the last minute: the system's, or the first number of the file that stands
// for it in a test of this rule.
double loadAverage() {
    double load = 0;
    const char* stand = std::getenv("ZEMBRA_LOADAVG_FILE");
    if (!stand)
        return getloadavg(&load, 1) == 1 ? load : 0;
    if (FILE* file = std::fopen(stand, "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

} // namespace

unsigned machineSlowness() {
    const double read = loadAverage();
    const double load = read >= 0 && read < 1e6 ? read : 0; // not a number, or none a machine could have
    // The cores this process may run on (its CPU affinity): one core of a busy machine is slower than
    // all of them.
    cpu_set_t cores;
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return unsigned(load) / unsigned(count > 0 ? count : 1) + 1;
}

PacedLimit::PacedLimit(std::chrono::milliseconds alone)
    : start(std::chrono::steady_clock::now()), alone(alone), slowness(machineSlowness()) {
    // Inside a CTest entry (tests/runner/pacedEntry.cpp tells its limit), a wait as long as the whole
    // entry could run out with it and never say what it waited for.
    const char* entry = std::getenv("ZEMBRA_ENTRY_SECONDS");
    if (entry && alone >= std::chrono::seconds(std::atoll(entry))) {
        std::fprintf(stderr, "[TEST] A wait of %lld s on an idle machine is no shorter than its whole CTest entry's limit (%s s)\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(alone).count()), entry);
        std::abort();
    }
}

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

int endProcessGroup(pid_t leader) {
    kill(-leader, SIGTERM);
    // The leader's end is seen without reaping it: until it is reaped its number is this group's and
    // no other process's, so that the SIGKILL reaches what is left of this group and nothing else.
    waitPaced(std::chrono::seconds(10), [&] {
        siginfo_t ended{};
        return waitid(P_PID, id_t(leader), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == leader;
    }, std::chrono::milliseconds(20));
    kill(-leader, SIGKILL);
    int status = 0;
    waitpid(leader, &status, 0);
    return status;
}

CommandEnd runCommandWithin(const std::string& command, std::chrono::seconds alone) {
    CommandEnd end;
    const pid_t shell = fork();
    if (shell < 0)
        return end;
    if (shell == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(shell, shell); // whichever of the two comes first
    int status = 0;
    PacedLimit limit(alone);
    while (waitpid(shell, &status, WNOHANG) != shell) {
        if (limit.expired()) {
            endProcessGroup(shell);
            end.pastLimit = true;
            end.granted = limit.granted();
            return end;
        }
        usleep(20 * 1000);
    }
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}
