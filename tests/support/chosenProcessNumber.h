// A process at a number chosen beforehand, for tests of what happens when the number of a process
// that ended goes to another: the system gives the numbers in turn up to /proc/sys/kernel/pid_max and
// then begins again, so a free number comes round. The next number is set where this account may
// (/proc/sys/kernel/ns_last_pid: root with CAP_SYS_ADMIN); elsewhere short-lived processes are
// started until the number comes up, where the numbers are few enough to run through.
#pragma once
#include <string>
#include <sys/types.h>

// Why no number can be chosen here; empty where one can.
std::string processNumberUnchosenWhy();

// A child of this process (sleep, which SIGTERM ends) at the number `wanted`, free now; -1 when
// another process took the number first or none can be chosen here.
pid_t startSleeperAt(pid_t wanted);
