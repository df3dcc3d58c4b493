#include "platform/platform.h"
#include "support/fileLockRule.h"
#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs one program start in a child process whose current directory is the folder: it opens the
// log (twice, the second call must change nothing) and writes through every layer of output.
// "=== Zembra log started " and the 24-character local-time stamp with its line feed.
bool startsWithStamp(const std::string& log) {
    const std::string head = "=== Zembra log started ";
    if (log.compare(0, head.size(), head) != 0 || log.size() < head.size() + 25 || log[head.size() + 24] != '\n')
        return false;
    std::tm t{};
    const char* end = strptime(log.c_str() + head.size(), "%a %b %e %H:%M:%S %Y", &t);
    return end == log.c_str() + head.size() + 24;
}

void runOnce(const ScratchFolder& folder, const char* marker) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0)
            _exit(2);
        openLogFile();
        openLogFile();
        std::printf("[MAIN] %s on stdout\n", marker);
        std::fprintf(stderr, "[MAIN] %s on stderr\n", marker);
        const char raw[] = "[MAIN] raw descriptor write\n";
        if (write(STDERR_FILENO, raw, sizeof raw - 1) < 0)
            _exit(3);
        flushLog();
        _exit(isLogOpen() ? 0 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

TEST(LogFile, TwoRunsKeepThePreviousLogAndStartWithTheStamp) {
    ScratchFolder folder;
    runOnce(folder, "first run");
    runOnce(folder, "second run");

    const std::string current = readText(folder.path() / "zembra.log");
    const std::string previous = readText(folder.path() / "zembra.prev.log");
    EXPECT_TRUE(startsWithStamp(current)) << current;
    EXPECT_TRUE(startsWithStamp(previous)) << previous;

    EXPECT_NE(current.find("second run on stdout"), std::string::npos);
    EXPECT_NE(current.find("second run on stderr"), std::string::npos);
    EXPECT_NE(current.find("raw descriptor write"), std::string::npos);
    EXPECT_EQ(current.find("first run"), std::string::npos);
    EXPECT_NE(previous.find("first run on stdout"), std::string::npos);
    // The first run had no previous session to keep.
    EXPECT_EQ(countOf(previous, "[SDL] Log file: zembra.log\n"), 1) << previous;
    EXPECT_EQ(countOf(current, "[SDL] Log file: zembra.log (previous session: zembra.prev.log)\n"), 1) << current;
    // The second openLogFile call wrote no second header.
    EXPECT_EQ(current.find("=== Zembra log started", 1), std::string::npos);
}

TEST(LogFile, ALogThatCannotBeCreatedLeavesTheStreamsAlone) {
    // zembra.log is a folder that cannot be moved away (zembra.prev.log is a non-empty folder),
    // so the log cannot be opened, even by root.
    ScratchFolder folder;
    folder.write("zembra.log/keep", "x");
    folder.write("zembra.prev.log/keep", "x");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0)
            _exit(2);
        openLogFile();
        flushLog();
        _exit(isLogOpen() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {

// A child that runs the start of the program in the folder with its standard error (where it was
// started from) in the file `terminal`: it opens the log, writes a line, tells the test over `ready`
// and, when `hold` is given, keeps running until the test closes `holdEnd`, its other end. Its
// standard output goes to the file `output` when one is given.
pid_t startRun(const ScratchFolder& folder, const std::string& terminal, const char* marker, int ready, int hold = -1,
               int holdEnd = -1, const std::string& output = "") {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (holdEnd >= 0)
        close(holdEnd);
    const int terminalFd = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (terminalFd < 0 || dup2(terminalFd, STDERR_FILENO) < 0 || chdir(folder.path().c_str()) != 0)
        _exit(2);
    const int outputFd = output.empty() ? STDOUT_FILENO : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outputFd < 0 || dup2(outputFd, STDOUT_FILENO) < 0)
        _exit(2);
    openLogFile();
    std::printf("[MAIN] %s\n", marker);
    const char byte = 1;
    if (write(ready, &byte, 1) != 1)
        _exit(3);
    char ignored;
    while (hold >= 0 && read(hold, &ignored, 1) > 0) {
    }
    _exit(isLogOpen() ? 0 : 4);
}

// A copy started as startRun starts it (telling over the pipe `ready`), which runs on once it has
// opened its log until the test closes `holdEnd`; -1 when it could not be started or got no further.
pid_t startHeldRun(const ScratchFolder& folder, const std::string& terminal, const char* marker, const int (&ready)[2],
                   int& holdEnd) {
    int hold[2];
    if (pipe(hold) != 0)
        return -1;
    const pid_t run = startRun(folder, terminal, marker, ready[1], hold[0], hold[1]);
    close(hold[0]);
    holdEnd = hold[1];
    char byte;
    return run > 0 && read(ready[0], &byte, 1) == 1 ? run : -1;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// A second copy on the same folder leaves the first one's live log alone and writes its own, and
// says so where it was started from; once the first has ended, the next run moves its log aside.
TEST(LogFile, ASecondCopyLeavesTheLiveLogAloneAndWritesItsOwn) {
    ScratchFolder folder, terminals;
    int ready[2], holdEnd = -1;
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = startHeldRun(folder, terminals.file("first"), "first copy", ready, holdEnd);
    ASSERT_GT(first, 0);

    const pid_t second = startRun(folder, terminals.file("second"), "second copy", ready[1]);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitFor(second), 0);
    const std::string at = std::filesystem::canonical(folder.path()).string();
    EXPECT_EQ(readText(terminals.file("second")),
              "Zembra: another copy of the program is running in " + at + ": this one logs to " + at + "/zembra.2.log\n");
    const std::string own = readText(folder.path() / "zembra.2.log");
    EXPECT_TRUE(startsWithStamp(own)) << own;
    EXPECT_NE(own.find("[SDL] Log file: zembra.2.log (zembra.log belongs to another running copy)\n"), std::string::npos);
    EXPECT_NE(own.find("[MAIN] second copy\n"), std::string::npos) << own;
    const std::string live = readText(folder.path() / "zembra.log");
    EXPECT_NE(live.find("[MAIN] first copy\n"), std::string::npos) << live;
    EXPECT_EQ(live.find("second copy"), std::string::npos) << live;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "zembra.prev.log"));

    close(holdEnd);
    EXPECT_EQ(waitFor(first), 0);
    EXPECT_EQ(readText(terminals.file("first")), "");
    const pid_t third = startRun(folder, terminals.file("third"), "third run", ready[1]);
    EXPECT_EQ(waitFor(third), 0);
    EXPECT_NE(readText(folder.path() / "zembra.prev.log").find("[MAIN] first copy\n"), std::string::npos);
    EXPECT_NE(readText(folder.path() / "zembra.log").find("[MAIN] third run\n"), std::string::npos);
    EXPECT_EQ(readText(terminals.file("third")), "");
    close(ready[0]);
    close(ready[1]);
}

namespace {

// The line by which a run without locks names itself in its log, up to its start.
std::string writerLineOf(pid_t run) { return "[SDL] Log writer: process " + std::to_string(run) + ", started at tick "; }

// Runs one copy to its end (startRun), with its standard output in `output` when given: its result.
int runToEnd(const ScratchFolder& folder, const std::string& terminal, const char* marker, const std::string& output = "") {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const int result = waitFor(startRun(folder, terminal, marker, ready[1], -1, -1, output));
    close(ready[0]);
    close(ready[1]);
    return result;
}

} // namespace

// Where the file system has no locks (an NFSv3 share without its lock service), each run names
// itself in its log, so that a later run on the same system knows that it has ended: runs one after
// another keep zembra.log and zembra.prev.log as where locks work, however many they are, and the
// first says of no previous session.
TEST(LogFile, WhereLocksFailEachRunThatHasEndedLeavesItsLogToTheNext) {
    FileLockRule locks(FileLocks::Missing);
    ScratchFolder folder, terminals;
    std::string previousRun;
    for (int run = 1; run <= 12; ++run) {
        SCOPED_TRACE(run);
        const std::string marker = "run " + std::to_string(run);
        ASSERT_EQ(runToEnd(folder, terminals.file("terminal"), marker.c_str()), 0) << readText(terminals.file("terminal"));
        EXPECT_EQ(readText(terminals.file("terminal")), "");
        const std::string log = readText(folder.path() / "zembra.log");
        EXPECT_TRUE(startsWithStamp(log)) << log;
        EXPECT_EQ(countOf(log, "[MAIN] " + marker + "\n"), 1) << log;
        EXPECT_EQ(countOf(log, "\n[SDL] Log writer: process "), 1) << log;
        EXPECT_EQ(countOf(log, run == 1 ? "[SDL] Log file: zembra.log\n"
                                        : "[SDL] Log file: zembra.log (previous session: zembra.prev.log)\n"),
                  1)
            << log;
        if (run > 1) {
            EXPECT_EQ(readText(folder.path() / "zembra.prev.log"), previousRun);
        }
        EXPECT_EQ(std::filesystem::exists(folder.path() / "zembra.prev.log"), run > 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "zembra.2.log"));
        previousRun = log;
    }
}

// Without locks, a log whose writer nothing here can look up (written on another machine, in another
// PID namespace or before a reboot, or while locks worked) is kept until it is a day old; one whose
// writer still runs stays, one whose writer has ended goes to zembra.prev.log. Its writer's line is
// the second, and is read only whole.
TEST(LogFile, WhereLocksFailTheWriterALogNamesTellsWhetherItIsFree) {
    FileLockRule locks(FileLocks::Missing);
    ScratchFolder running, ended, terminals;
    int ready[2], holdEnd = -1;
    ASSERT_EQ(pipe(ready), 0);
    const pid_t runningCopy = startHeldRun(running, terminals.file("running"), "running copy", ready, holdEnd);
    ASSERT_GT(runningCopy, 0);
    const std::string runningLog = readText(running.path() / "zembra.log");
    ASSERT_EQ(runningLog.find(writerLineOf(runningCopy)), runningLog.find('\n') + 1) << runningLog;
    ASSERT_EQ(runToEnd(ended, terminals.file("ended"), "ended copy"), 0);
    const std::string endedLog = readText(ended.path() / "zembra.log");
    const size_t bootAt = endedLog.find(" of boot "), spaceAt = endedLog.find(", PID namespace ");
    ASSERT_TRUE(bootAt != std::string::npos && spaceAt != std::string::npos) << endedLog;
    std::string otherBoot = endedLog, otherSpace = endedLog, cut = endedLog;
    otherBoot.replace(bootAt + 9, 36, "00000000-0000-4000-8000-000000000000");
    otherSpace.insert(spaceAt + 16, "1");
    cut.erase(spaceAt, endedLog.find('\n', spaceAt) - spaceAt);

    const long days = 24 * 60 * 60;
    const struct {
        const char* what;
        std::string log;
        long age; // seconds since its last change
        bool kept;
        const char* said; // the words of zembra.2.log's line, when it was kept
    } cases[] = {
        {"its writer runs", runningLog, 2 * days, true, "zembra.log belongs to another running copy"},
        {"its writer has ended", endedLog, 0, false, ""},
        {"its writer ran before another boot", otherBoot, 0, true,
         "zembra.log is kept: without file locks nothing tells whether another running copy writes it"},
        {"that, a day untouched", otherBoot, 2 * days, false, ""},
        {"its writer ran in another PID namespace", otherSpace, 0, true,
         "zembra.log is kept: without file locks nothing tells whether another running copy writes it"},
        {"its writer's line is cut", cut, 0, true,
         "zembra.log is kept: without file locks nothing tells whether another running copy writes it"},
        {"it names no writer", "=== an earlier session\n", 0, true,
         "zembra.log is kept: without file locks nothing tells whether another running copy writes it"},
        {"that, a day untouched", "=== an earlier session\n", 2 * days, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.log);
        ScratchFolder folder;
        folder.write("zembra.log", c.log);
        ASSERT_TRUE(setLastChange(folder.file("zembra.log"), std::time(nullptr) - c.age));
        EXPECT_EQ(runToEnd(folder, terminals.file("terminal"), "this run"), 0);
        const std::string at = std::filesystem::canonical(folder.path()).string();
        const std::string own = at + "/zembra.2.log\n";
        EXPECT_EQ(readText(terminals.file("terminal")),
                  !c.kept ? ""
                  : c.log == runningLog
                      ? "Zembra: another copy of the program is running in " + at + ": this one logs to " + own
                      : "Zembra: file locks are not available in " + at +
                            ": zembra.log is kept, as another copy of the program may be writing it; this one logs to " +
                            own);
        const std::string log = readText(folder.path() / (c.kept ? "zembra.2.log" : "zembra.log"));
        EXPECT_EQ(countOf(log, "[MAIN] this run\n"), 1) << log;
        EXPECT_EQ(readText(folder.path() / (c.kept ? "zembra.log" : "zembra.prev.log")), c.log);
        EXPECT_EQ(std::filesystem::exists(folder.path() / (c.kept ? "zembra.prev.log" : "zembra.2.log")), false);
        if (c.kept)
            EXPECT_EQ(countOf(log, std::string("[SDL] Log file: zembra.2.log (") + c.said + ")\n"), 1) << log;
        else
            EXPECT_EQ(countOf(log, "[SDL] Log file: zembra.log (previous session: zembra.prev.log)\n"), 1) << log;
    }
    close(holdEnd);
    EXPECT_EQ(waitFor(runningCopy), 0);
    EXPECT_EQ(readText(running.path() / "zembra.log"), runningLog);
    close(ready[0]);
    close(ready[1]);
}

// Where locks fail, a log that another copy may be writing stays as it is (zembra.log here, whose
// writer nothing tells of): each run that meets one writes a log of its own under a free name,
// unlocked, which its lines and the terminal say, and takes the name of a copy that has ended. Once
// no name is free, a run writes no log and says why and what to do.
TEST(LogFile, WhereLocksFailNoLogThereIsTouchedAndEachRunWritesItsOwn) {
    FileLockRule locks(FileLocks::Missing);
    ScratchFolder folder, terminals;
    folder.write("zembra.log", "=== an earlier session\n");
    folder.write("zembra.prev.log", "=== the session before\n");
    const std::string at = std::filesystem::canonical(folder.path()).string();
    int ready[2], holdEnd = -1;
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = startHeldRun(folder, terminals.file("first"), "first copy", ready, holdEnd);
    ASSERT_GT(first, 0);
    const pid_t second = startRun(folder, terminals.file("second"), "second copy", ready[1]);
    EXPECT_EQ(waitFor(second), 0);
    // zembra.2.log is the first copy's, whose line names a copy that still runs.
    const std::string secondLog = readText(folder.path() / "zembra.3.log");
    close(holdEnd);
    EXPECT_EQ(waitFor(first), 0);
    const std::string firstLog = readText(folder.path() / "zembra.2.log");
    EXPECT_EQ(waitFor(startRun(folder, terminals.file("third"), "third run", ready[1])), 0);
    const std::string thirdLog = readText(folder.path() / "zembra.2.log");

    EXPECT_EQ(readText(folder.path() / "zembra.log"), "=== an earlier session\n");
    EXPECT_EQ(readText(folder.path() / "zembra.prev.log"), "=== the session before\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "zembra.4.log"));
    const struct {
        const char* run;
        pid_t process;
        const char* terminal;
        const std::string& log;
        const char* logName;
    } runs[] = {{"first copy", first, "first", firstLog, "zembra.2.log"},
                {"second copy", second, "second", secondLog, "zembra.3.log"},
                {"third run", -1, "third", thirdLog, "zembra.2.log"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.run);
        EXPECT_EQ(readText(terminals.file(run.terminal)),
                  "Zembra: file locks are not available in " + at +
                      ": zembra.log is kept, as another copy of the program may be writing it; this one logs to " + at +
                      "/" + run.logName + "\n");
        const std::string& log = run.log;
        EXPECT_TRUE(startsWithStamp(log)) << log;
        if (run.process > 0) {
            EXPECT_EQ(log.find(writerLineOf(run.process)), log.find('\n') + 1) << log;
        }
        EXPECT_EQ(countOf(log, std::string("[SDL] Log file: ") + run.logName +
                                   " (zembra.log is kept: without file locks nothing tells whether another running copy "
                                   "writes it)\n"),
                  1)
            << log;
        EXPECT_EQ(countOf(log, "[FILE] File locks are not available in " + at +
                                   " (No locks available): a temporary left by a write that was cut off is removed "
                                   "once it is 24 hours old\n"),
                  1)
            << log;
        EXPECT_EQ(countOf(log, "[MAIN] "), 1) << log;
        EXPECT_EQ(countOf(log, std::string("[MAIN] ") + run.run + "\n"), 1) << log;
    }

    // No name free: no log, and the terminal says why and what to do.
    for (int n = 2; n <= 9; ++n)
        folder.write("zembra." + std::to_string(n) + ".log", "=== an earlier session\n");
    const pid_t last = startRun(folder, terminals.file("last"), "last run", ready[1], -1, -1, terminals.file("output"));
    EXPECT_EQ(waitFor(last), 4); // no log open
    const std::string why = "zembra.log and zembra.2.log to zembra.9.log are kept, since without file locks nothing "
                            "tells whether the copies that wrote them have ended: remove those of copies that have "
                            "ended (a log unchanged for a day is taken again)";
    EXPECT_EQ(readText(terminals.file("last")),
              "Zembra: no log file in " + at + ": " + why + "; the log's lines go to standard output\n");
    const std::string output = readText(terminals.file("output"));
    EXPECT_EQ(countOf(output, "[SDL] No log file: " + why + "\n"), 1) << output;
    EXPECT_EQ(countOf(output, "[MAIN] last run\n"), 1) << output;
    for (int n = 2; n <= 9; ++n)
        EXPECT_EQ(readText(folder.path() / ("zembra." + std::to_string(n) + ".log")), "=== an earlier session\n");
    close(ready[0]);
    close(ready[1]);
}

// Where no log can be written the terminal is told where and why, and each line on standard output
// leaves at once: a run that ends without flushing (a crash) loses none.
TEST(LogFile, WithoutALogTheTerminalIsToldAndNoLineWaitsInABuffer) {
    struct Case {
        const char* name;
        void (*make)(const ScratchFolder& folder);
        const char* why;
    };
    const Case cases[] = {
        {"a folder in its place", [](const ScratchFolder& f) { f.write("zembra.log/keep", "x"); }, "Is a directory"},
        {"a full disk",
         [](const ScratchFolder& f) { std::filesystem::create_symlink("/dev/full", f.path() / "zembra.log"); },
         "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder, terminals;
        c.make(folder);
        std::fflush(stdout);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int out = open(terminals.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(terminals.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
                chdir(folder.path().c_str()) != 0)
                _exit(2);
            openLogFile();
            std::printf("[MAIN] the last line before the end\n");
            _exit(isLogOpen() ? 1 : 0); // no flush, as at a crash
        }
        EXPECT_EQ(waitFor(pid), 0);
        const std::string at = std::filesystem::canonical(folder.path()).string();
        EXPECT_EQ(readText(terminals.file("err")), "Zembra: no log file: " + at + "/zembra.log cannot be written (" + c.why +
                                                         "); the log's lines go to standard output\n");
        const std::string out = readText(terminals.file("out"));
        EXPECT_NE(out.find(std::string("[SDL] No log file: zembra.log cannot be written (") + c.why + ")\n"), std::string::npos)
            << out;
        EXPECT_NE(out.find("[MAIN] the last line before the end\n"), std::string::npos) << out;
    }
}
