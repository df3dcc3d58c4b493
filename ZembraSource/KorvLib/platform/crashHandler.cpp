// Crash handling: a fault on any thread writes a report with a stack walk to crash_log.txt, says
// so in the log and on the terminal, and ends the process. The crash log is created by the first
// report, so that its presence means a crash. The handler runs on an alternate stack and uses only
// async-signal-safe calls: open and write on fixed buffers, no allocation.
#include "platform/platform.h"

#include "platform/crashReport.h"
#include "platform/mainThread.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <ucontext.h>
#include <unistd.h>

static bool handlersInstalled = false;
static bool handlersRegistered = false;
static int crashLogFd = -1;
static char crashLogPath[4096] = "crash_log.txt"; // made whole at installation, for the terminal
static long utcOffsetSeconds = 0;                 // local time is computed by hand in the handler
static std::atomic<int> reportingThread{0};
static std::atomic<bool> crashReported{false};
static thread_local const char* threadGuardName = nullptr;
static thread_local bool inHandler = false;

static const int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// --- Formatting into a fixed buffer -----------------------------------------------------------

void CrashLine::text(const char* s) {
    while (*s && length < int(sizeof buffer) - 1)
        buffer[length++] = *s++;
}

void CrashLine::hex(uint64_t value, int digits) {
    char digitsText[17];
    int n = 0;
    do {
        digitsText[n++] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    } while (value && n < 16);
    while (n < digits && n < 16)
        digitsText[n++] = '0';
    while (n > 0 && length < int(sizeof buffer) - 1)
        buffer[length++] = digitsText[--n];
}

void CrashLine::number(long long value) {
    char digitsText[24];
    int n = 0;
    unsigned long long v = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
    do {
        digitsText[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0)
        digitsText[n++] = '-';
    while (n > 0 && length < int(sizeof buffer) - 1)
        buffer[length++] = digitsText[--n];
}

void CrashLine::pointer(const void* p) {
    text("0x");
    hex(uint64_t(uintptr_t(p)), 16);
}

bool writeAll(int fd, const char* data, size_t size) {
    if (fd < 0)
        return false;
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void CrashLine::writeTo(int fd) {
    buffer[length++] = '\n';
    writeAll(fd, buffer, size_t(length));
    length = 0;
}

// The 24-character local time text ("Mon Dec 14 06:30:00 2026"), without the C library's locks.
void formatCrashTime(CrashLine& line, long long secondsSinceEpoch) {
    static const char* const days[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    long long t = secondsSinceEpoch;
    long long dayNumber = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    long long secondOfDay = t - dayNumber * 86400;
    // Civil date from a day count (days since 1970-01-01).
    long long z = dayNumber + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long day = doy - (153 * mp + 2) / 5 + 1;
    long long month = mp < 10 ? mp + 3 : mp - 9;
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    long long weekday = ((dayNumber % 7) + 7) % 7;

    line.text(days[weekday]);
    line.text(" ");
    line.text(months[month - 1]);
    line.text(day < 10 ? "  " : " ");
    line.number(day);
    line.text(" ");
    long long hms[3] = {secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60};
    for (int i = 0; i < 3; ++i) {
        if (i)
            line.text(":");
        if (hms[i] < 10)
            line.text("0");
        line.number(hms[i]);
    }
    line.text(" ");
    line.number(year);
}

// --- The report ------------------------------------------------------------------------------

const CrashKind& crashKindFor(int signal, int signalCode) {
    for (int i = 0; i < crashKindCount - 1; ++i) {
        const CrashKind& kind = crashKinds[i];
        if (kind.signal == signal && (kind.signalCode == 0 || kind.signalCode == signalCode))
            return kind;
    }
    return crashKinds[crashKindCount - 1];
}

static const char* accessKind(const siginfo_t* info, const ucontext_t* context) {
#if defined(__x86_64__)
    if (context) {
        uintptr_t pc = uintptr_t(context->uc_mcontext.gregs[REG_RIP]);
        if (uintptr_t(info->si_addr) == pc)
            return "Execute";
        return (context->uc_mcontext.gregs[REG_ERR] & 2) ? "Write" : "Read";
    }
#endif
    (void)info;
    (void)context;
    return "Read";
}

// A signal that another process sent (kill, tgkill, sigqueue), or the program to itself (abort,
// raise), carries its sender where a fault carries the address it accessed.
static bool isSentSignal(const siginfo_t* info) {
    return info && (info->si_code == SI_USER || info->si_code == SI_TKILL || info->si_code == SI_QUEUE);
}

static bool isSentByAnotherProcess(const siginfo_t* info) { return isSentSignal(info) && info->si_pid != getpid(); }

// The address that a fault accessed, where the system tells it: not for a sent signal, nor for a
// protection fault (a pointer outside the address space), which it reports as its own.
static bool carriesAccessedAddress(const siginfo_t* info) { return info && info->si_code > 0 && info->si_code != SI_KERNEL; }

static void* faultAddress(const siginfo_t* info, const ucontext_t* context) {
#if defined(__x86_64__)
    if (context)
        return reinterpret_cast<void*>(context->uc_mcontext.gregs[REG_RIP]);
#endif
    (void)context;
    return info->si_addr;
}

// One frame: "  [i] 0x<pc> - symbol+0x<offset>", the symbol when the program exports it.
static void writeFrame(int fd, int index, void* pc) {
    CrashLine line;
    line.text("  [");
    line.number(index);
    line.text("] 0x");
    line.hex(uint64_t(uintptr_t(pc)), 16);
    Dl_info info{};
    if (dladdr(pc, &info) && info.dli_sname && info.dli_saddr) {
        line.text(" - ");
        line.text(info.dli_sname);
        line.text("+0x");
        line.hex(uint64_t(uintptr_t(pc) - uintptr_t(info.dli_saddr)), 1);
    } else if (info.dli_fname) {
        line.text(" (");
        line.text(info.dli_fname);
        line.text("+0x");
        line.hex(uint64_t(uintptr_t(pc) - uintptr_t(info.dli_fbase)), 1);
        line.text(")");
    }
    line.writeTo(fd);
}

void writeExceptionReport(int fd, const char* name, int signal, const siginfo_t* info, const ucontext_t* context) {
    const CrashKind& kind = crashKindFor(signal, info ? info->si_code : 0);
    void* address = info ? faultAddress(info, context) : nullptr;
    CrashLine line;
    line.writeTo(fd);
    line.text("=== ");
    line.text(name);
    line.text(" EXCEPTION: ");
    formatCrashTime(line, (long long)time(nullptr) + utcOffsetSeconds);
    line.text(" ===");
    line.writeTo(fd);
    line.text("Exception Code: 0x");
    line.hex(kind.code, 8);
    line.writeTo(fd);
    line.text("Exception Address: ");
    line.pointer(address);
    line.writeTo(fd);
    line.text("Exception Flags: 0x");
    line.hex(uint32_t(info ? info->si_code : 0), 8);
    line.writeTo(fd);
    line.text("Type: ");
    line.text(kind.type);
    line.writeTo(fd);
    if (isSentSignal(info)) {
        if (info->si_pid == getpid()) {
            line.text("  Raised by the program itself");
        } else {
            line.text("  Sent by process ");
            line.number(info->si_pid);
            line.text(" (user ");
            line.number(info->si_uid);
            line.text("), not raised by a fault");
        }
        line.writeTo(fd);
    } else if (kind.code == 0xC0000005u && carriesAccessedAddress(info)) {
        line.text("  ");
        line.text(accessKind(info, context));
        line.text(" at address ");
        line.pointer(info->si_addr);
        line.writeTo(fd);
    }
    line.writeTo(fd);
    line.text("Stack Trace:");
    line.writeTo(fd);

    // The walk starts at the faulting instruction: the handler's own frames are left out.
    void* frames[64];
    int count = backtrace(frames, 64);
    int first = 0;
    while (first < count && frames[first] != address)
        ++first;
    int written = 0;
    if (first == count) { // not found through the signal frame: the faulting pc, then the walk
        if (address)
            writeFrame(fd, written++, address);
        first = 0;
    }
    for (int i = first; i < count && written < maxCrashFrames; ++i)
        writeFrame(fd, written++, frames[i]);

    line.text("Events leading up to this error: see zembra.log");
    line.writeTo(fd);
    line.text("=== End of Exception Report ===");
    line.writeTo(fd);
    line.writeTo(fd);
}

// --- The handler -----------------------------------------------------------------------------

static void logLine(const char* a, const char* b = "", const char* c = "") {
    CrashLine line;
    line.text(a);
    line.text(b);
    line.text(c);
    line.writeTo(STDOUT_FILENO);
}

[[noreturn]] static void endAfterFault(int signal, int code) {
    // The log goes unbuffered straight to its descriptor: nothing is left to flush.
    fsync(STDOUT_FILENO);
    if (crashLogFd >= 0)
        fsync(crashLogFd);
    if (code >= 0)
        _exit(code);
    // Unhandled: end by the signal itself, so that the parent (and a core dump) sees it.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// The first report creates the crash log with its start lines (a previous one is replaced).
static void openCrashLog() {
    if (crashLogFd >= 0)
        return;
    crashLogFd = ::open("crash_log.txt", O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (crashLogFd < 0) {
        logLine("[SDL] WARNING: cannot create crash_log.txt: the crash report follows in this log");
        crashLogFd = STDOUT_FILENO;
        return;
    }
    CrashLine line;
    line.text("=== Application Started - Exception Handler Active ===");
    line.writeTo(crashLogFd);
    line.text("Continue on heap corruption: NO");
    line.writeTo(crashLogFd);
    line.text("Signal handlers: ");
    line.text(handlersRegistered ? "REGISTERED" : "FAILED");
    line.writeTo(crashLogFd);
    line.writeTo(crashLogFd);
}

// Two plain lines where the program was started from: what happened and where to look.
static void tellTerminalOfCrash(const CrashKind& kind, const char* guard, const siginfo_t* info) {
    CrashLine line;
    line.text("Zembra: crashed (");
    line.text(kind.type);
    if (isSentByAnotherProcess(info)) {
        line.text(" sent by process ");
        line.number(info->si_pid);
    }
    if (guard) {
        line.text(" in ");
        line.text(guard);
    }
    line.text(").\nThe report is ");
    if (crashLogFd != STDOUT_FILENO)
        line.text(crashLogPath);
    else
        line.text(*getLogFilePath() ? getLogFilePath() : "on standard output");
    if (*getLogFilePath() && crashLogFd != STDOUT_FILENO) {
        line.text(", the events before it are in ");
        line.text(getLogFilePath());
    }
    line.text(": please send them with a bug report.\n");
    line.buffer[line.length] = 0;
    tellTerminal(line.buffer);
}

static void crashSignalHandler(int signal, siginfo_t* info, void* contextPointer) {
    const ucontext_t* context = static_cast<const ucontext_t*>(contextPointer);
    if (inHandler) { // a fault while reporting: end at once
        logLine("CRITICAL: a second fault while writing the crash report - ending");
        endAfterFault(signal, -1);
    }
    inHandler = true;
    crashReported.store(true); // the window is the report's from now on (isCrashBeingReported)
    if (isXServerGone())
        endForLostXServer(); // the GL driver faulted on the answer of a server that has gone
    // One report at a time: a second thread that faults meanwhile waits for the process to end.
    int expected = 0;
    while (!reportingThread.compare_exchange_weak(expected, 1)) {
        expected = 0;
        pause();
    }

    const CrashKind& kind = crashKindFor(signal, info ? info->si_code : 0);
    char codeText[16];
    {
        CrashLine c;
        c.hex(kind.code, 8);
        c.buffer[c.length] = 0;
        std::memcpy(codeText, c.buffer, size_t(c.length) + 1);
    }

    openCrashLog();
    const char* guard = threadGuardName;
    if (guard) {
        writeExceptionReport(crashLogFd, guard, signal, info, context);
        if (kind.code == 0xC0000005u) {
            logLine("ERROR: Access violation in ", guard, " - full stack trace written to crash_log.txt");
            logLine("[SDL] CRITICAL: Exception caught at ", guard, " top level - thread ending");
            logLine("[SDL] The game thread ended (result -1): closing the window");
            tellTerminalOfCrash(kind, guard, info);
            endAfterFault(signal, 255);
        }
    }
    writeExceptionReport(crashLogFd, "UNHANDLED", signal, info, context);
    logLine("CRITICAL: Unhandled exception 0x", codeText, " - stack trace written to crash_log.txt");
    tellTerminalOfCrash(kind, nullptr, info);

    // The error box, last, when everything is written: shown by a new copy of the program, since
    // this one's connection to the display may be held by a thread the fault interrupted.
    if (canShowErrorBox()) {
        char text[512];
        CrashLine box;
        box.text("A critical error has occurred (0x");
        box.text(codeText);
        box.text(").\n\nDetails have been logged to crash_log.txt and zembra.log\n\nThe application will now terminate.");
        std::memcpy(text, box.buffer, size_t(box.length));
        text[box.length] = 0;
        showCrashErrorBox("Critical Error", text);
    }
    endAfterFault(signal, -1);
}

bool isCrashBeingReported() { return crashReported.load(); }

// A thread's alternate signal stack, given back when the thread ends.
struct AlternateStack {
    char* memory = nullptr;
    ~AlternateStack() {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        delete[] memory;
    }
};
static thread_local AlternateStack alternateStack;

void prepareThreadForCrashReports(const char* guardName) {
    threadGuardName = guardName;
    // Each thread gets its own alternate stack, so that a stack overflow can still be reported.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    static constexpr size_t size = 64 * 1024;
    alternateStack.memory = new char[size];
    stack_t stack{};
    stack.ss_sp = alternateStack.memory;
    stack.ss_size = size;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
}

void installCrashHandlers() {
    if (handlersInstalled)
        return;
    handlersInstalled = true;

    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    utcOffsetSeconds = local.tm_gmtoff;
    void* warmUp[2];
    backtrace(warmUp, 2); // loads the unwinder now, not inside the handler
    Dl_info warmInfo;
    dladdr(reinterpret_cast<void*>(&installCrashHandlers), &warmInfo);

    prepareThreadForCrashReports(threadGuardName);
    bool registered = true;
    for (int signal : handledSignals) {
        struct sigaction action {};
        action.sa_sigaction = crashSignalHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        if (sigaction(signal, &action, nullptr) != 0)
            registered = false;
    }
    handlersRegistered = registered;

    // No crash log until a fault is reported: the previous run's goes now. Whether one can be made
    // here is tried at once, so that the start-up promises none that could not be written.
    ::unlink("crash_log.txt");
    const int probe = ::open("crash_log.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool crashLogWritable = probe >= 0 && writeAll(probe, "\n", 1);
    if (probe >= 0) {
        ::close(probe);
        ::unlink("crash_log.txt");
    }
    if (crashLogWritable)
        std::printf("[SDL] Exception handler initialized - crash logs will be written to crash_log.txt\n");
    else
        std::printf("[SDL] Exception handler initialized - crash_log.txt cannot be written here: crash reports go to %s\n",
                    isLogOpen() ? "this log" : "standard output");
    static const char name[] = "/crash_log.txt";
    if (getcwd(crashLogPath, sizeof crashLogPath - sizeof name)) {
        size_t length = std::strlen(crashLogPath);
        const char* tail = length > 1 ? name : name + 1; // the root folder has its separator
        std::memcpy(crashLogPath + length, tail, std::strlen(tail) + 1);
    }
}
