// A process's state and parent, as its /proc folder's stat file tells them: "pid (name) state parent
// ...", where the name may itself hold spaces and parentheses.
#pragma once
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/types.h>

struct ProcessState {
    char state = 0; // 0: no such process (gone, or reaped since its folder was opened)
    pid_t parent = 0;
};

// The state read from `folder` ("/proc/<pid>", or "/proc/self/fd/<n>" for a folder held open, which
// stays bound to its process whatever process later takes its number).
inline ProcessState processState(const std::string& folder) {
    std::string stat;
    std::getline(std::ifstream(folder + "/stat"), stat);
    ProcessState read;
    const size_t close = stat.rfind(')');
    long parent = 0;
    if (close == std::string::npos || std::sscanf(stat.c_str() + close + 1, " %c %ld", &read.state, &parent) != 2)
        return {};
    read.parent = pid_t(parent);
    return read;
}
