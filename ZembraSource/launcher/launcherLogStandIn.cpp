// Stand-in for the launcher's log file until it lands: lines go to standard output.
#include "launcher/launcherFiles.h"

#include <cstdarg>
#include <cstdio>

void launcherLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}
