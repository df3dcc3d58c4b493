// The run's log file: standard output and standard error both land, unbuffered, in zembra.log.
#include "platform/platform.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

static bool logOpen = false;

void openLogFile() {
    if (logOpen)
        return;
    // No previous log is not an error.
    std::rename("zembra.log", "zembra.prev.log");

    int fd = ::open("zembra.log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;

    // A program started without open standard streams gets them on the null device first,
    // so that the descriptors below are not taken by something else.
    if (fcntl(STDOUT_FILENO, F_GETFD) < 0)
        std::freopen("/dev/null", "w", stdout);
    if (fcntl(STDERR_FILENO, F_GETFD) < 0)
        std::freopen("/dev/null", "w", stderr);

    std::fflush(stdout);
    std::fflush(stderr);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    if (fd != STDOUT_FILENO && fd != STDERR_FILENO)
        ::close(fd);

    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    logOpen = true;

    std::time_t now = std::time(nullptr);
    char stamp[64];
    std::tm local{};
    localtime_r(&now, &local);
    // asctime's 24-character form, ending with a line feed.
    std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y\n", &local);
    std::printf("=== Zembra log started %s", stamp);
}

void flushLog() {
    if (!logOpen)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
}

bool isLogOpen() {
    return logOpen;
}
