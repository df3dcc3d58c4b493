// The run's log file: standard output and standard error both land, unbuffered, in zembra.log (or,
// while another copy of the program writes that one, or where nothing tells whether one does, a log
// of its own name). Standard error as it was before is kept: a fatal end still tells the terminal
// why, and a run without a log says so.
#include "platform/platform.h"

#include "platform/crashReport.h"
#include "platform/fileWrites.h"
#include "platform/logWriter.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Read by the stop-signal thread, which may end the program while the main thread opens the log:
// set last, after the path and the terminal's descriptor.
static std::atomic<bool> logOpen{false};
static std::string logFilePath;
static int terminalFd = -1; // standard error as it was before the log took it over

namespace {

// zembra.log, and for further copies of the program running on the same folder zembra.2.log to
// zembra.9.log.
constexpr int kLogNames = 9;
// A log that another copy writes: one whose lock it holds or, where the file system has no locks,
// one whose writer still runs (kInUse); where nothing tells whether its writer still runs, one
// written less than a day ago (kKept).
constexpr int kInUse = -2;
constexpr int kKept = -3;

std::string logName(int n) { return n == 1 ? "zembra.log" : "zembra." + std::to_string(n) + ".log"; }

bool isRegular(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool isRegularNonEmpty(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

// The first bytes of the log that `fd` (open for writing only) has open, read through a descriptor
// of their own; empty when they cannot be read.
std::string headOf(int fd, const std::string& name) {
    std::string head;
    const int reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat held {}, opened {};
    if (reader >= 0 && ::fstat(fd, &held) == 0 && ::fstat(reader, &opened) == 0 && held.st_dev == opened.st_dev &&
        held.st_ino == opened.st_ino) {
        char bytes[512];
        const ssize_t got = ::pread(reader, bytes, sizeof bytes, 0);
        if (got > 0)
            head.assign(bytes, size_t(got));
    }
    if (reader >= 0)
        ::close(reader);
    return head;
}

// Where the file system has no locks, whether a log that was there is free (`fd` itself), kInUse or
// kKept. The writer its second line names tells, where it ran on this system; else (another machine,
// PID namespace or boot, or a log written where locks worked) a log unchanged for a day is free, as
// a writer's temporary is.
int unlockedLogState(int fd, const std::string& name) {
    LogWriter writer;
    const LogWriterState state =
        readLogWriter(headOf(fd, name), writer) ? logWriterState(writer) : LogWriterState::Unknown;
    if (state == LogWriterState::Running)
        return kInUse;
    return state == LogWriterState::Ended || isPastAnyWrite(fd) ? fd : kKept;
}

// A log file opened for this run, without losing what it holds yet. A regular file is held by an
// advisory lock for as long as the run lives, so that a second copy of the program leaves it alone:
// kInUse when another running copy holds it, -1 with errno when it cannot be opened. Where the file
// system has no locks, `unlocked` takes the reason, and a file that was there is this run's only
// when unlockedLogState finds it free (`made`: this run made it). Never waits (a named pipe may have
// no reader).
int openLogName(const std::string& name, int& unlocked, bool& made) {
    const int access = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(name.c_str(), access | O_CREAT | O_EXCL, 0644);
    made = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(name.c_str(), access | O_CREAT, 0644); // also through a link to a file yet to be made
    if (fd < 0)
        return -1;
    unlocked = 0;
    if (isRegular(fd) && fileLockCall(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            ::close(fd);
            return kInUse;
        }
        unlocked = errno;
        const int state = made ? fd : unlockedLogState(fd, name);
        if (state != fd) {
            ::close(fd);
            return state;
        }
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// The log of this run under the first free name; zembra.log of a run that has ended becomes
// zembra.prev.log (`previous` tells). A free log that was there without a lock is replaced by a new
// file of this run's, so that of two runs that find it free at once only the one that makes the
// new file first writes there: the other finds that file young or its writer running. The descriptor, or -1
// with the reason in `why` (`name` empty when every name is taken); `unlocked` as openLogName gives
// it, and in `first` what zembra.log came to (a descriptor, kInUse or kKept).
int takeLogFile(std::string& name, std::string& why, int& unlocked, bool& previous, int& first) {
    int fd = kInUse;
    bool kept = false;
    previous = false;
    for (int n = 1; n <= kLogNames && (fd == kInUse || fd == kKept); ++n) {
        name = logName(n);
        bool made = false;
        fd = openLogName(name, unlocked, made);
        const bool asPrevious = n == 1 && fd >= 0 && isRegularNonEmpty(fd);
        if (fd >= 0 && !made && isRegular(fd) && (unlocked || asPrevious)) {
            // Without a lock, only while it still bears the name: another run may have replaced it.
            if (!stillNamed(fd, name, true)) { // a log may be a link
                ::close(fd);
                fd = kInUse;
            } else if ((asPrevious ? std::rename(name.c_str(), "zembra.prev.log") : ::unlink(name.c_str())) == 0) {
                // A lock moved with the old file; another copy may take the new name first.
                previous = asPrevious;
                ::close(fd);
                fd = openLogName(name, unlocked, made);
            }
        }
        if (n == 1)
            first = fd;
        kept = kept || fd == kKept;
    }
    if (fd == kInUse || fd == kKept) {
        name.clear();
        why = "zembra.log and zembra.2.log to zembra." + std::to_string(kLogNames) + ".log are " +
              (kept ? "kept, since without file locks nothing tells whether the copies that wrote them have ended: "
                      "remove those of copies that have ended (a log unchanged for a day is taken again)"
                    : "in use by other copies");
        return -1;
    }
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (isRegularNonEmpty(fd) && ::ftruncate(fd, 0) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string currentFolder() {
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        return ".";
    return folder;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder + (folder == "/" ? "" : "/") + name;
}

// Where no log can be written: the terminal is told where and why, and the log's lines stay on
// standard output. `name` is the log that could not be written; empty when every name was taken
// (`why` says so).
void tellNoLog(const std::string& folder, const std::string& name, const std::string& why) {
    const std::string text =
        (name.empty() ? "Zembra: no log file in " + escapeControlCharacters(folder) + ": " + why
                      : "Zembra: no log file: " + escapeControlCharacters(inFolder(folder, name)) +
                            " cannot be written (" + why + ")") +
        "; the log's lines go to standard output\n";
    writeAll(STDERR_FILENO, text.data(), text.size());
    if (name.empty())
        std::printf("[SDL] No log file: %s\n", why.c_str());
    else
        std::printf("[SDL] No log file: %s cannot be written (%s)\n", name.c_str(), why.c_str());
}

} // namespace

void openLogFile() {
    if (logOpen)
        return;
    // Without a log, standard output may be a pipe or a file: each line still leaves at once, so
    // that the last ones before a crash are not lost in a buffer.
    std::fflush(stdout);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const std::string folder = currentFolder();
    std::string name, why;
    int unlocked = 0, first = kInUse;
    bool previous = false;
    const int fd = takeLogFile(name, why, unlocked, previous, first);
    if (fd < 0) {
        tellNoLog(folder, name, why);
        return;
    }
    logFilePath = inFolder(folder, name);
    // Without locks, the writer is named at once, in the log's second line: a run that opens the log
    // later tells from it whether this one still runs.
    LogWriter self;
    const std::string writerLine = unlocked && identifyLogWriter(self) ? logWriterLine(self) : std::string();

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
    // Standard output as it was, for a log that takes no line.
    const int outputFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);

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
    const std::string firstLine = std::string("=== Zembra log started ") + stamp + writerLine;
    // A full disk takes the file but not its lines: the streams go back where they were.
    if (!writeAll(STDOUT_FILENO, firstLine.data(), firstLine.size())) {
        why = std::strerror(errno);
        logOpen = false;
        dup2(outputFd, STDOUT_FILENO);
        dup2(terminalFd >= 0 ? terminalFd : outputFd, STDERR_FILENO);
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        tellNoLog(folder, name, why);
    } else if (name == logName(1)) {
        std::printf("[SDL] Log file: zembra.log%s\n", previous ? " (previous session: zembra.prev.log)" : "");
    } else if (first == kKept) {
        std::printf("[SDL] Log file: %s (zembra.log is kept: without file locks nothing tells whether another "
                    "running copy writes it)\n",
                    name.c_str());
        const std::string text = "Zembra: file locks are not available in " + escapeControlCharacters(folder) +
                                 ": zembra.log is kept, as another copy of the program may be writing it; this one "
                                 "logs to " +
                                 escapeControlCharacters(logFilePath) + "\n";
        tellTerminal(text.c_str());
    } else {
        std::printf("[SDL] Log file: %s (zembra.log belongs to another running copy)\n", name.c_str());
        const std::string text = "Zembra: another copy of the program is running in " + escapeControlCharacters(folder) +
                                 ": this one logs to " + escapeControlCharacters(logFilePath) + "\n";
        tellTerminal(text.c_str());
    }
    if (outputFd >= 0)
        ::close(outputFd);
    if (unlocked)
        tellLocksUnavailable(logFilePath, unlocked);
}

namespace {

void (*platformLogRoute)(const char* line) = nullptr;

} // namespace

void routePlatformLog(void (*writeLine)(const char* line)) { platformLogRoute = writeLine; }

void logPlatformLine(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(line.data(), line.size() + 1, format, again);
    va_end(again);
    if (platformLogRoute)
        platformLogRoute(line.c_str());
    else
        std::printf("%s\n", line.c_str());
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
