// Runs one CTest entry within its own limit at the machine's pace. CTest sets no limit on the
// entries: a fixed one would cut a slow machine's run short while the waits inside, which stretch
// with the load (tests/support/machinePace.h), still had time, and the entry's output would end
// without its waits' words. Here the entry's limit stretches by the same rule, read again every
// second while it runs: the slowest pace seen counts. When its limit runs out the entry is ended
// and fails with a line that says so. The entry is told its limit (ZEMBRA_ENTRY_SECONDS), which
// every wait inside must stay below.
//
// An entry ends whole: when its program ends, or its limit runs out, every process it started is
// ended with it (SIGTERM, then SIGKILL for what is left after a grace), those that left its process
// group or session or lost their parent included: they are found as this process's descendants,
// which stay its own since it adopts the orphans among them (a child subreaper). Each is signalled
// through its /proc folder once it is proven below this one, never by its number alone: an entry's
// process that ends meanwhile gives its number back, and on a busy machine another entry's process
// soon takes it (the numbers run up to /proc/sys/kernel/pid_max and then begin again). The entry runs
// under a warden process that does all this; the process CTest started only waits for the warden,
// so that when CTest's process is killed outright (SIGKILL), the warden is told (its parent-death
// signal) and ends the entry all the same. And the process CTest started adopts what the warden
// leaves when the warden is killed outright.
//
// The entry starts with every signal at its default and none blocked, whatever this process was
// given: a parent that ignored SIGCHLD (`trap '' CHLD`) or held signals is no part of the entry.
//
//   pacedEntry SECONDS PROGRAM [ARGUMENTS...]   runs the entry: SECONDS is its limit on an idle
//                                               machine; its exit code or end by a signal is passed on
//   pacedEntry --slowness                       prints how many times slower than alone the machine
//                                               runs now
#include "support/machinePace.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// What the lines about an entry name: the program (without its folder) and its arguments.
std::string entryName(char** command) {
    std::string name = std::strrchr(command[0], '/') ? std::strrchr(command[0], '/') + 1 : command[0];
    for (char** argument = command + 1; *argument; ++argument)
        name += std::string(" ") + *argument;
    return name;
}

bool isStopSignal(int signal) { return signal == SIGTERM || signal == SIGINT || signal == SIGHUP; }

// A process's state and parent, read through its /proc folder; false once it has been reaped. The
// parent is the field after the name, which may itself hold spaces and parentheses.
bool readState(int folder, char* state, pid_t* parent) {
    const int file = openat(folder, "stat", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char line[1024];
    const ssize_t length = read(file, line, sizeof line - 1);
    close(file);
    if (length <= 0)
        return false;
    line[length] = '\0';
    const char* afterName = std::strrchr(line, ')');
    long number = 0;
    if (!afterName || std::sscanf(afterName, ") %c %ld", state, &number) != 2)
        return false;
    *parent = pid_t(number);
    return true;
}

// Sends the signals to the process whose /proc folder it is, or to none once it has been reaped:
// a folder stays bound to its process, whatever process later takes its number.
void signalThrough(int folder, std::initializer_list<int> signals) {
    for (int signal : signals)
        syscall(SYS_pidfd_send_signal, folder, signal, nullptr, 0);
}

// Each process's children by number, as /proc shows them now: a guess that may be stale by the time
// it is used, since a process may end and its number go to another in the meantime.
std::multimap<pid_t, pid_t> childrenNow() {
    std::multimap<pid_t, pid_t> children;
    DIR* proc = opendir("/proc");
    if (!proc)
        return children;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        const int folder = openat(dirfd(proc), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        char state = 0;
        pid_t parent = 0;
        if (folder >= 0 && readState(folder, &state, &parent))
            children.emplace(parent, pid_t(pid));
        if (folder >= 0)
            close(folder);
    }
    closedir(proc);
    return children;
}

// Sends the signals to each running process below `parent` (zombies left out), children before
// their parents; how many there were. `parentFolder` holds the parent (-1 for this process), which
// proves each child its own: the child's folder is taken first, then the child read through it still
// names the parent's number as its parent while the parent still holds that number. Whatever proves
// so is below this process for good, since this process adopts the orphans below it.
size_t signalBelow(pid_t parent, int parentFolder, const std::multimap<pid_t, pid_t>& children,
                   std::initializer_list<int> signals) {
    size_t count = 0;
    const auto [first, last] = children.equal_range(parent);
    for (auto child = first; child != last; ++child) {
        const int folder = open(("/proc/" + std::to_string(child->second)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue; // gone since
        char state = 0, parentState = 0;
        pid_t itsParent = 0, parentsParent = 0;
        const bool own = readState(folder, &state, &itsParent) && itsParent == parent &&
                         (parentFolder < 0 || readState(parentFolder, &parentState, &parentsParent));
        if (own) {
            count += signalBelow(child->second, folder, children, signals);
            if (state != 'Z' && state != 'X') {
                signalThrough(folder, signals);
                ++count;
            }
        }
        close(folder);
    }
    return count;
}

// Sends the signals to every running process below this one (none for just a count); how many there
// were.
size_t signalDescendants(std::initializer_list<int> signals) {
    return signalBelow(getpid(), -1, childrenNow(), signals);
}

// Reaps every child that has ended (the adopted ones too); the status of `watched` when it was among
// them; whether any child is left.
bool reapEnded(pid_t watched, int* watchedStatus) {
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid == 0)
            return true;
        if (pid < 0)
            return errno == EINTR;
        if (pid == watched && watchedStatus)
            *watchedStatus = status;
    }
}

// Ends every process below this one: SIGTERM to each, a grace of ten seconds at the machine's pace
// for them to go, then SIGKILL to what is left, again until none is (a process may start another
// before its end, and the orphans of those ended are adopted here). How many ran at the start.
size_t endDescendants() {
    // SIGCONT after SIGTERM: a stopped process would hold the signal until then.
    const size_t running = signalDescendants({SIGTERM, SIGCONT});
    if (running)
        waitPaced(std::chrono::seconds(10), [] { return !reapEnded(0, nullptr) || signalDescendants({}) == 0; },
                  std::chrono::milliseconds(100));
    for (;;) {
        const size_t left = signalDescendants({SIGKILL});
        if (!reapEnded(0, nullptr))
            return running;
        if (left == 0) {
            usleep(20 * 1000); // zombies whose parents are ending: adopted here, then reaped
            continue;
        }
        int status = 0;
        waitpid(-1, &status, 0);
    }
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

// Starts the entry's program in a process group of its own, with every signal at its default and
// none blocked, told its limit; 0 when it could not start. Not by posix_spawn, which leaves the C
// library's own signals ignored in the program it starts.
pid_t startEntry(char** command, const char* seconds) {
    // The entry's environment tells the waits inside its limit (support/machinePace.h).
    const std::string told = std::string("ZEMBRA_ENTRY_SECONDS=") + seconds;
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(const_cast<char*>(told.c_str()));
    environment.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "[TEST] %s could not be started: %s\n", command[0], std::strerror(errno));
        return 0;
    }
    const pid_t entry = fork();
    if (entry == 0) {
        setpgid(0, 0);
        // A disposition the kernel takes whole: the handler SIG_DFL, no flags, nothing held. Set by
        // the system call itself, since the C library's sigaction refuses its own signals.
        const unsigned long standard[4] = {};
        for (int signal = 1; signal < NSIG; ++signal)
            if (signal != SIGKILL && signal != SIGSTOP)
                syscall(SYS_rt_sigaction, signal, standard, nullptr, (NSIG - 1) / 8);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvpe(command[0], command, environment.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = entry < 0 ? errno : 0;
    if (entry > 0) {
        setpgid(entry, entry); // whichever of the two comes first
        while (read(report[0], &error, sizeof error) < 0 && errno == EINTR) {
        }
    }
    close(report[0]);
    if (error) {
        if (entry > 0)
            waitpid(entry, nullptr, 0);
        std::fprintf(stderr, "[TEST] %s could not be started: %s\n", command[0], std::strerror(error));
        return 0;
    }
    return entry;
}

// The warden: runs the entry within its limit and ends it whole; ends as the entry did. Stop
// signals reach it from the process CTest started, which is its parent; when that parent is gone
// the entry is ended at once.
int wardEntry(pid_t parent, long alone, char** command, const char* seconds, const sigset_t& watched) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return 1;
    setpgid(0, 0); // a stop sent to CTest's process group reaches the entry once, passed on by the parent
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t entry = startEntry(command, seconds);
    if (!entry)
        return 1;
    const auto started = std::chrono::steady_clock::now();
    PacedLimit limit{std::chrono::seconds(alone)};
    int status = -1;
    for (;;) {
        if (!reapEnded(entry, &status) && status == -1) {
            std::fprintf(stderr, "[TEST] %s: lost sight of the entry's program (%s)\n", entryName(command).c_str(),
                         std::strerror(errno));
            endDescendants();
            return 1;
        }
        if (status != -1)
            break;
        if (getppid() != parent) {
            endDescendants(); // its runner was killed outright: nobody reads its words any more
            return 1;
        }
        if (limit.expired()) {
            const auto ran =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
            endDescendants(); // before the line, so that nothing of the entry's follows it
            std::fprintf(stderr,
                         "\n[TEST] %s: still running after %lld s, past its limit of %lld s at the machine's pace (%ld s "
                         "on an idle machine): ended\n",
                         entryName(command).c_str(), static_cast<long long>(ran.count()),
                         static_cast<long long>(limit.granted().count()), alone);
            return 1;
        }
        const timespec second{1, 0};
        siginfo_t info;
        const int signal = sigtimedwait(&watched, &info, &second);
        if (isStopSignal(signal) && getppid() == parent)
            kill(-entry, signal);
    }
    if (const size_t left = endDescendants())
        std::fprintf(stderr, "[TEST] %s: %zu of its processes still ran after it ended: ended with it\n",
                     entryName(command).c_str(), left);
    return endAsTheEntry(status);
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
    // Without signals through /proc folders no process of the entry could be ended, and an entry that
    // left one running would never end.
    const int own = open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0 || syscall(SYS_pidfd_send_signal, own, 0, nullptr, 0) != 0) {
        std::fprintf(stderr,
                     "[TEST] %s cannot be run: this system sends no signal through a process's /proc folder (%s), "
                     "which ending the entry's processes takes (Linux 5.1 or later)\n",
                     entryName(argv + 2).c_str(), std::strerror(errno));
        return 1;
    }
    close(own);
    // The signals looked for are held until asked for, at their defaults: an ignored SIGCHLD would
    // have the system reap the children unseen. A line to a reader that went must not end this
    // process before its entry.
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&watched, signal);
        std::signal(signal, SIG_DFL);
    }
    std::signal(SIGPIPE, SIG_IGN);
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    // This process's own limits (the grace of an ending) are no waits of an entry that it runs in.
    unsetenv("ZEMBRA_ENTRY_SECONDS");
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t runner = getpid();
    const pid_t warden = fork();
    if (warden < 0) {
        std::fprintf(stderr, "[TEST] %s could not be started: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    if (warden == 0)
        _exit(wardEntry(runner, alone, argv + 2, argv[1], watched));
    int status = -1;
    while (reapEnded(warden, &status) && status == -1) {
        siginfo_t info;
        const int signal = sigwaitinfo(&watched, &info);
        if (isStopSignal(signal))
            kill(warden, signal);
    }
    endDescendants(); // what a warden killed outright left
    return status == -1 ? 1 : endAsTheEntry(status);
}
