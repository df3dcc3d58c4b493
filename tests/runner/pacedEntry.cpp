// Runs one CTest entry within its own limit at the machine's pace. CTest sets no limit on the
// entries: a fixed one would cut a slow machine's run short while the waits inside, which stretch
// with the load (tests/support/machinePace.h), still had time, and the entry's output would end
// without its waits' words. Here the entry's limit stretches by the same rule, read again every
// second while it runs: the slowest pace seen counts. The entry's program runs in a process group
// of its own; when its limit runs out the group is told to stop (SIGTERM, then SIGKILL for what is
// left after a grace), and the entry fails with a line that says so. The entry is told its limit
// (ZEMBRA_ENTRY_SECONDS), which every wait inside must stay below.
//
//   pacedEntry SECONDS PROGRAM [ARGUMENTS...]   runs the entry: SECONDS is its limit on an idle
//                                               machine; its exit code or end by a signal is passed on
//   pacedEntry --slowness                       prints how many times slower than alone the machine
//                                               runs now
#include "support/machinePace.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// What the line of a run-out limit names: the program (without its folder) and its arguments.
std::string entryName(char** command) {
    std::string name = std::strrchr(command[0], '/') ? std::strrchr(command[0], '/') + 1 : command[0];
    for (char** argument = command + 1; *argument; ++argument)
        name += std::string(" ") + *argument;
    return name;
}

// Waits up to a second for a signal of the set: a child's end, or a stop that is passed on to the
// entry's group.
void waitASecond(const sigset_t& watched, pid_t group) {
    const timespec second{1, 0};
    siginfo_t info;
    const int signal = sigtimedwait(&watched, &info, &second);
    if (signal == SIGTERM || signal == SIGINT || signal == SIGHUP)
        kill(-group, signal);
}

// The entry's end as this process's own: the same exit code, or the same signal (without a core
// file of this process).
int endAsTheEntry(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    const int signal = WTERMSIG(status);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    return 128 + signal;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--slowness") == 0) {
        std::printf("%u\n", machineSlowness());
        return 0;
    }
    char* end = nullptr;
    const long alone = argc >= 3 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc < 3 || *end != '\0' || alone <= 0) {
        std::fprintf(stderr, "usage: pacedEntry SECONDS PROGRAM [ARGUMENTS...] | pacedEntry --slowness\n");
        return 2;
    }
    // The signals looked for are held until asked for; the entry starts with the mask this process had.
    sigset_t watched, before;
    sigemptyset(&watched);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&watched, signal);
    sigprocmask(SIG_BLOCK, &watched, &before);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &before);
    // The entry's environment tells the waits inside its limit (support/machinePace.h); this
    // process's own limits are not such waits.
    unsetenv("ZEMBRA_ENTRY_SECONDS");
    const std::string told = std::string("ZEMBRA_ENTRY_SECONDS=") + argv[1];
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(const_cast<char*>(told.c_str()));
    environment.push_back(nullptr);
    pid_t entry = -1;
    const int failed = posix_spawnp(&entry, argv[2], nullptr, &attributes, argv + 2, environment.data());
    posix_spawnattr_destroy(&attributes);
    if (failed) {
        std::fprintf(stderr, "[TEST] %s could not be started: %s\n", argv[2], std::strerror(failed));
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    PacedLimit limit{std::chrono::seconds(alone)};
    int status = 0;
    while (waitpid(entry, &status, WNOHANG) != entry) {
        if (!limit.expired()) {
            waitASecond(watched, entry);
            continue;
        }
        const auto ran = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        std::fprintf(stderr,
                     "\n[TEST] %s: still running after %lld s, past its limit of %lld s at the machine's pace (%ld s on an "
                     "idle machine): ended\n",
                     entryName(argv + 2).c_str(), static_cast<long long>(ran.count()),
                     static_cast<long long>(limit.granted().count()), alone);
        std::fflush(stderr);
        endProcessGroup(entry);
        return 1;
    }
    return endAsTheEntry(status);
}
