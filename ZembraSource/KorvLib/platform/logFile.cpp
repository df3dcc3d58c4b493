// The run's log file: standard output and standard error both land, unbuffered, in zembra.log.
// Standard error as it was before is kept: a fatal end still tells the terminal why.
#include "platform/platform.h"

#include "platform/crashReport.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Read by the stop-signal thread, which may end the program while the main thread opens the log:
// set last, after the path and the terminal's descriptor.
static std::atomic<bool> logOpen{false};
static std::string logFilePath;
static int terminalFd = -1; // standard error as it was before the log took it over

void openLogFile() {
    if (logOpen)
        return;
    // No previous log is not an error.
    std::rename("zembra.log", "zembra.prev.log");

    int fd = ::open("zembra.log", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder))
        logFilePath = std::string(folder) + (std::strcmp(folder, "/") == 0 ? "" : "/") + "zembra.log";
    else
        logFilePath = "zembra.log";

    // Where the program was started from (a terminal, a pipe, a launcher's journal), before the
    // log takes the descriptor over. Not inherited by programs started later.
    if (fcntl(STDERR_FILENO, F_GETFD) >= 0)
        terminalFd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);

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

bool isLogOpen() { return logOpen; }

const char* getLogFilePath() { return logOpen ? logFilePath.c_str() : ""; }

void tellTerminal(const char* text) {
    // Before the log is open (or when it could not be) standard error is still the terminal.
    writeAll(logOpen ? terminalFd : STDERR_FILENO, text, std::strlen(text));
}
