// The writer of a log where no lock tells whether it still runs: its process number, its start, its
// PID namespace and the boot, which together name one process of one system for good (a number
// used again later belongs to a process started later).
#include "platform/logWriter.h"

#include "platform/platform.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kLinePrefix = "[SDL] Log writer: process ";

// A small file of /proc, whole; empty when it cannot be read.
std::string readProcFile(const std::string& path) {
    std::string text;
    readRegularFileUpTo(path.c_str(), "SDL", 4096, text);
    return text;
}

// A decimal number of `text` at `at`, which moves past it; false when none is there or it overflows.
template <class Number> bool readNumber(std::string_view text, size_t& at, Number& number) {
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    if (begin == end || *begin < '0' || *begin > '9')
        return false;
    const auto [past, error] = std::from_chars(begin, end, number);
    if (error != std::errc())
        return false;
    at += size_t(past - begin);
    return true;
}

// Whether `text` has `word` at `at`, which moves past it.
bool readWord(std::string_view text, size_t& at, std::string_view word) {
    if (text.substr(at, word.size()) != word)
        return false;
    at += word.size();
    return true;
}

// The kernel's boot id: 36 characters, lower-case hexadecimal digits and dashes.
bool isBootId(std::string_view text) {
    return text.size() == 36 && text.find_first_not_of("0123456789abcdef-") == std::string_view::npos;
}

// A process's state and start (clock ticks after the boot) from its /proc/<n>/stat: the fields
// after the name in parentheses, which may itself hold blanks and parentheses, are the state
// (third) and, nineteen further, the start (twenty-second).
bool readProcessStart(const std::string& statPath, long& process, char& state, unsigned long long& started) {
    const std::string stat = readProcFile(statPath);
    const size_t nameEnd = stat.rfind(')');
    size_t at = 0;
    if (nameEnd == std::string::npos || !readNumber(std::string_view(stat), at, process))
        return false;
    at = nameEnd + 1;
    for (int field = 3; field <= 22; ++field) {
        if (!readWord(stat, at, " "))
            return false;
        if (field == 3) {
            state = at < stat.size() ? stat[at] : '\0';
        } else if (field == 22) {
            return readNumber(std::string_view(stat), at, started);
        }
        at = stat.find(' ', at);
        if (at == std::string::npos)
            return false;
    }
    return false;
}

} // namespace

bool identifyLogWriter(LogWriter& writer) {
    writer = {};
    char state = 0;
    std::string boot = readProcFile("/proc/sys/kernel/random/boot_id");
    if (!boot.empty() && boot.back() == '\n')
        boot.pop_back();
    struct stat space {};
    // /proc/self must be this process as its own PID namespace numbers it: a /proc of another
    // namespace would name other processes by these numbers.
    if (!readProcessStart("/proc/self/stat", writer.process, state, writer.started) || writer.process != long(::getpid()) ||
        !isBootId(boot) || ::stat("/proc/self/ns/pid", &space) != 0)
        return false;
    writer.boot = boot;
    writer.pidNamespace = space.st_ino;
    return true;
}

std::string logWriterLine(const LogWriter& writer) {
    return kLinePrefix + std::to_string(writer.process) + ", started at tick " + std::to_string(writer.started) +
           " of boot " + writer.boot + ", PID namespace " + std::to_string(writer.pidNamespace) + "\n";
}

bool readLogWriter(std::string_view head, LogWriter& found) {
    const size_t firstEnd = head.find('\n');
    if (firstEnd == std::string_view::npos)
        return false;
    size_t at = firstEnd + 1;
    LogWriter writer;
    if (!readWord(head, at, kLinePrefix) || !readNumber(head, at, writer.process) || writer.process <= 0 ||
        writer.process > INT_MAX || !readWord(head, at, ", started at tick ") || !readNumber(head, at, writer.started) ||
        !readWord(head, at, " of boot "))
        return false;
    writer.boot = std::string(head.substr(at, 36));
    at += writer.boot.size();
    if (!isBootId(writer.boot) || !readWord(head, at, ", PID namespace ") || !readNumber(head, at, writer.pidNamespace) ||
        !readWord(head, at, "\n"))
        return false;
    found = writer;
    return true;
}

LogWriterState logWriterState(const LogWriter& writer) {
    LogWriter self;
    if (!identifyLogWriter(self) || writer.boot != self.boot || writer.pidNamespace != self.pidNamespace ||
        writer.process <= 0 || writer.process > INT_MAX)
        return LogWriterState::Unknown;
    // Signal 0 only asks whether the process is there, also one of another account.
    if (::kill(pid_t(writer.process), 0) != 0 && errno == ESRCH)
        return LogWriterState::Ended;
    long process = 0;
    char state = 0;
    unsigned long long started = 0;
    if (!readProcessStart("/proc/" + std::to_string(writer.process) + "/stat", process, state, started)) {
        // Ended meanwhile, else there but hidden from this account (/proc mounted with hidepid).
        const bool gone = ::kill(pid_t(writer.process), 0) != 0 && errno == ESRCH;
        return gone ? LogWriterState::Ended : LogWriterState::Unknown;
    }
    // Another process that took the number later, or the writer that has ended and waits for its parent.
    if (started != writer.started || state == 'Z' || state == 'X')
        return LogWriterState::Ended;
    return LogWriterState::Running;
}
