// pacedEntry ends what its entry leaves running by signals; on a busy machine the number of an
// entry's process that ends meanwhile soon goes to a process of another entry, which must not get
// them. Here the number changes hands at the worst moment: between one signal of the ending and the
// next.
#include "support/chosenProcessNumber.h"
#include "support/machinePace.h"
#include "support/processState.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The entry leaves a process behind (the keeper) with a child of its own, and idle processes beside
// the keeper, and ends once the test says "go". When a signal from pacedEntry reaches the keeper,
// the keeper stops pacedEntry's process that sent it (its parent, which took it in), ends its child
// and reaps it: the child's number is free while pacedEntry is held in the middle of its ending (the
// idle processes, signalled on the way, give the keeper the time to do so first).
const char* const kEntry = R"(import os, signal, sys, time
folder = sys.argv[1]
def note(name, text):
    with open(os.path.join(folder, name + ".part"), "w") as f:
        f.write(text)
    os.rename(os.path.join(folder, name + ".part"), os.path.join(folder, name))
if os.fork() == 0:
    child = os.fork()
    if child == 0:
        while True:
            signal.pause()
    def ending(*_):
        os.kill(os.getppid(), signal.SIGSTOP)
        os.kill(child, signal.SIGKILL)
        os.waitpid(child, 0)
        note("freed", str(child))
        os._exit(0)
    signal.signal(signal.SIGTERM, ending)
    note("keeper", str(os.getpid()))
    while True:
        signal.pause()
for _ in range(32):
    if os.fork() == 0:
        while True:
            signal.pause()
while not os.path.exists(os.path.join(folder, "go")):
    time.sleep(0.01)
)";

// The first core this process may run on.
int firstCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set))
            return core;
    return 0;
}

// The state letter of a process read through its /proc folder; 0 once it has been reaped.
char stateOf(int folder) { return processState("/proc/self/fd/" + std::to_string(folder)).state; }

// Waits for pacedEntry's end within a limit at the machine's pace; kills it past that (its warden
// then ends the entry). Its end status, -1 when it was killed.
int endOf(pid_t runner) {
    int status = -1;
    if (waitPaced(std::chrono::seconds(60), [&] { return waitpid(runner, &status, WNOHANG) == runner; }))
        return status;
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    return -1;
}

// One run of pacedEntry on the entry; what came of it.
struct EndingRun {
    bool numberTaken = false; // a process of the test's own took the freed number
    bool numberLost = false;  // another process took it first
    bool survived = false;    // and was still running after pacedEntry's end
    int status = -1;          // pacedEntry's
    std::string trouble;      // what went wrong before that
    std::string output;       // pacedEntry's
};

EndingRun runOnce() {
    EndingRun run;
    ScratchFolder scratch;
    scratch.write("entry.py", kEntry);
    const int output = open(scratch.file("output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string entry = scratch.file("entry.py"), folder = scratch.path().string();
    // pacedEntry and its entry on one core: its warden process, which ends the entry, runs there as an
    // idle task, so that the keeper, woken by its signal, runs before the warden's next step.
    const int core = firstCore();
    const pid_t runner = fork();
    if (runner == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof one, &one);
        dup2(output, 1);
        dup2(output, 2);
        execl(ZEMBRA_PACED_ENTRY, ZEMBRA_PACED_ENTRY, "60", "python3", entry.c_str(), folder.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output);
    int warden = -1; // its /proc folder, which the test signals through
    const auto fail = [&](const std::string& why) {
        run.trouble = why;
        if (warden >= 0) {
            syscall(SYS_pidfd_send_signal, warden, SIGKILL, nullptr, 0); // the runner ends the entry
            close(warden);
        }
        if (runner > 0)
            run.status = endOf(runner);
        run.output = scratch.readText("output");
        return run;
    };
    if (runner < 0)
        return fail("pacedEntry could not be started");
    if (!waitPaced(std::chrono::seconds(30), [&] { return !scratch.readText("keeper").empty(); }))
        return fail("the entry did not start its keeper");
    // The warden: pacedEntry's only child until the entry ends.
    pid_t wardenNumber = 0;
    std::ifstream("/proc/" + std::to_string(runner) + "/task/" + std::to_string(runner) + "/children") >> wardenNumber;
    warden = open(("/proc/" + std::to_string(wardenNumber)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const sched_param none{};
    if (warden < 0 || sched_setscheduler(wardenNumber, SCHED_IDLE, &none) != 0)
        return fail("pacedEntry's warden " + std::to_string(wardenNumber) + " could not be made an idle task");
    scratch.write("go", "");
    std::string freed;
    if (!waitPaced(std::chrono::seconds(30), [&] { return !(freed = scratch.readText("freed")).empty(); }) ||
        !waitPaced(std::chrono::seconds(30), [&] { return stateOf(warden) == 'T'; }))
        return fail("the keeper did not hold pacedEntry in its ending");
    const pid_t taker = startSleeperAt(pid_t(std::atoi(freed.c_str())));
    run.numberLost = taker < 0;
    if (taker < 0)
        return fail("another process took the freed number " + freed + " first");
    run.numberTaken = true;
    syscall(SYS_pidfd_send_signal, warden, SIGCONT, nullptr, 0);
    close(warden);
    run.status = endOf(runner);
    run.survived = waitpid(taker, nullptr, WNOHANG) == 0;
    kill(taker, SIGKILL);
    waitpid(taker, nullptr, 0);
    run.output = scratch.readText("output");
    return run;
}

} // namespace

// A process of the entry that ends while pacedEntry ends the entry gives its number back; a process
// outside the entry that takes it gets no signal from pacedEntry, and the entry ends as it should.
TEST(PacedEntry, SignalsNoProcessThatTookTheNumberOfAnEntrysProcess) {
    const std::string why = processNumberUnchosenWhy();
    if (!why.empty())
        GTEST_SKIP() << why;
    EndingRun run;
    // Another process on the machine may take the freed number first: tried again then.
    for (int attempt = 0; attempt < 3 && !run.numberTaken; ++attempt)
        run = runOnce();
    if (run.numberLost)
        GTEST_SKIP() << "process numbers cannot be chosen here: other processes took the freed number first, three times";
    ASSERT_TRUE(run.numberTaken) << run.trouble << "\n" << run.output;
    EXPECT_TRUE(run.survived) << "pacedEntry ended the process that took the number of its entry's process\n" << run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << "\n" << run.output;
}
