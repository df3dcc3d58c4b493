// withoutNewProcesses <program> [<argument>...]: runs the program where it may make threads but no
// new process (fork fails with EAGAIN, as at the process limit, which root would pass).
#include "support/refusedCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "withoutNewProcesses: no program given\n");
        return 125;
    }
    if (!refuseNewProcesses()) {
        std::fprintf(stderr, "withoutNewProcesses: the filter could not be set: %s\n", std::strerror(errno));
        return 125;
    }
    execv(argv[1], argv + 1);
    std::fprintf(stderr, "withoutNewProcesses: %s could not be started: %s\n", argv[1], std::strerror(errno));
    return 126;
}
