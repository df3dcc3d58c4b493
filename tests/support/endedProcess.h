// Process numbers for tests of what a process leaves behind: one that has ended (a child that
// exited at once and was reaped), so no process of that number runs until the system reuses it.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The number of a process that has just ended; -1 when no child could be started.
inline pid_t endedProcessId() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    if (child < 0 || waitpid(child, nullptr, 0) != child)
        return -1;
    return child;
}
