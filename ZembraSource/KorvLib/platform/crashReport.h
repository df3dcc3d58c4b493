// The crash report's parts, kept apart so that they can be checked without a fault.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ucontext.h>

constexpr int maxCrashFrames = 20;

// Writes every byte with plain write calls (safe in a signal handler), going on after short writes
// and interrupted calls; false when it gave up on an error.
bool writeAll(int fd, const char* data, size_t size);

// A line built in a fixed buffer and written with one write call (no allocation).
struct CrashLine {
    char buffer[2304];
    int length = 0;
    void text(const char* s);
    void hex(uint64_t value, int minDigits);
    void number(long long value);
    void pointer(const void* p);
    // Ends the line and writes it to the descriptor; the line is empty afterwards.
    void writeTo(int fd);
};

// What a signal is reported as: the code of the report and its kind line.
struct CrashKind {
    int signal;
    int signalCode; // 0: any
    uint32_t code;
    const char* type;
};
extern const CrashKind crashKinds[];
extern const int crashKindCount;
const CrashKind& crashKindFor(int signal, int signalCode);

// Appends the 24-character time text of a moment given in local seconds since 1970.
void formatCrashTime(CrashLine& line, long long localSecondsSinceEpoch);
// Writes one full report to the descriptor.
void writeExceptionReport(int fd, const char* name, int signal, const siginfo_t* info, const ucontext_t* context);
