// The writer of a log, where the file system has no locks to tell whether it still runs (an NFSv3
// share without its lock service): the run names itself in its log's second line, and a later run
// on the same system learns from that name whether it has ended. A process of another machine,
// another boot or another PID namespace cannot be looked up here: of its log only the age tells.
#pragma once
#include <string>
#include <string_view>

struct LogWriter {
    long process = 0;                    // its number, in its PID namespace
    unsigned long long started = 0;      // its start, in clock ticks after the boot
    unsigned long long pidNamespace = 0; // the namespace's number (the inode of /proc/self/ns/pid)
    std::string boot;                    // the kernel's boot id
};

// What it came to: Unknown when this process cannot look the writer up.
enum class LogWriterState { Running, Ended, Unknown };

// This process as a log's writer; false where /proc does not tell (not mounted, or another PID
// namespace's).
bool identifyLogWriter(LogWriter& writer);
// The log line that names the writer, with its line feed:
// "[SDL] Log writer: process 123, started at tick 456 of boot <boot id>, PID namespace 789".
std::string logWriterLine(const LogWriter& writer);
// Finds that line in the head of a log (the bytes read from its start): true with the writer when
// its second line is one, whole and well formed.
bool readLogWriter(std::string_view head, LogWriter& writer);
// Whether the writer still runs, as this process can tell.
LogWriterState logWriterState(const LogWriter& writer);
