// Limits inside tests at the machine's pace. A test that waits on what the program shows gives up
// after a limit, and a machine busy with other work (a loaded CI, several test programs side by
// side, a sanitizer build) takes longer for the same work: its limits stretch with the load, as the
// scripts' do (the same rule in machinePace.py and machinePace.sh beside this file) and as each CTest
// entry's own limit does (tests/runner/pacedEntry.cpp): a slow machine makes a test slower, never red.
// A wait inside an entry takes a share of the entry's limit ("alone" against "alone"), so that it runs
// out, and says what it waited for, before the entry's limit does.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

// How many times slower than alone the machine runs now: 1 on an idle machine, one more for each
// process per core that this process may run on (its CPU affinity, as sched_getaffinity gives it)
// that was ready to run over the last minute (the load average). Tests of this rule name a file in ZEMBRA_LOADAVG_FILE that
// stands for /proc/loadavg.
unsigned machineSlowness();

// A limit that would take `alone` on an idle machine. The pace is read again at each look, and the
// slowest one seen counts, so a machine that grows busier during the wait lengthens it. Inside a
// CTest entry a limit as long as the entry's own ends the test program at once, saying so.
class PacedLimit {
public:
    explicit PacedLimit(std::chrono::milliseconds alone);
    bool expired();
    // What the limit has grown to, for a failure's message.
    std::chrono::seconds granted() const;

private:
    std::chrono::steady_clock::time_point start;
    std::chrono::milliseconds alone;
    unsigned slowness = 1;
};

// Looks every `step` until `done` holds or the limit runs out; whether it held (one last look after
// the limit).
bool waitPaced(std::chrono::milliseconds alone, const std::function<bool()>& done,
               std::chrono::milliseconds step = std::chrono::milliseconds(5));

// Ends this process with SIGALRM, as alarm() would, once a limit of `alone` at the machine's pace
// runs out (a child play's bound): a thread of its own looks at the limit every second.
void endProcessAfterPacedLimit(std::chrono::seconds alone);

// Ends a process group whose limit ran out: SIGTERM to the group, then SIGKILL to what is left of it
// after a grace of ten seconds at the machine's pace; the leader's end status.
int endProcessGroup(pid_t leader);

// How a command run within a limit ended: its exit status (-1 when it could not run or ended by a
// signal), or past its limit, which had grown to `granted` at the machine's pace.
struct CommandEnd {
    int status = -1;
    bool pastLimit = false;
    std::chrono::seconds granted{0};
};
// Runs a shell command in a process group of its own within a limit of `alone` at the machine's
// pace; the group is ended when the limit runs out.
CommandEnd runCommandWithin(const std::string& command, std::chrono::seconds alone);
