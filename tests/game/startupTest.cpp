// The start-up and the ways the program ends, each run as a child process in a scratch folder.
#include "probeRun.h"
#include "support/preloadedFileLocks.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/processState.h"
#include "support/scratchFolder.h"
#include "support/virtualDisplay.h"
#include "support/xConnectionCutter.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pty.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <atomic>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ProbeRun {
    int status = 0;       // the raw wait status
    std::string terminal; // what the program wrote where it was started from
    std::string log;
    std::string crashLog;
    bool hasCrashLog = false;
    bool exited() const { return WIFEXITED(status); }
    int exitCode() const { return WEXITSTATUS(status); }
};

// Runs a shell command with a pipe as its terminal; gives the wait status and what it wrote.
int runWithPipe(const std::string& command, std::string* output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output->append(buffer, n);
    return pclose(pipe);
}

// The same with a pseudo-terminal, as a player's terminal window is.
int runWithTerminal(const std::string& command, std::string* output) {
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0)
        return -1;
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0)
            output->append(buffer, size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the child's side is closed
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

struct ProbeOptions {
    const char* marker = "PERE.PAK"; // a file that makes the folder hold a game (null: none)
    std::string environment;
    std::string arguments; // default: --data and the folder
    std::string program = STARTUP_PROBE;
    bool terminal = false; // a pseudo-terminal rather than a pipe
};

// Runs the probe with a mode in the folder; the log and the crash log are read from `logFolder`
// (default: the folder itself).
ProbeRun runProbe(const ScratchFolder& folder, const std::string& mode, const ProbeOptions& options = {},
                  const fs::path& logFolder = {}) {
    if (options.marker) {
        folder.write(options.marker, std::string());
        writeStartOfGameFiles(folder);
    }
    const std::string arguments = options.arguments.empty() ? "--data " + shellQuoted(folder.path().string()) : options.arguments;
    // The user's data folder lies in the scratch folder unless the case gives another.
    std::string command = "cd " + shellQuoted(folder.path().string()) + " && XDG_DATA_HOME=" + shellQuoted(folder.file("xdg")) +
                          " " + options.environment + " ZEMBRA_PROBE=" + mode + " " + shellQuoted(options.program) + " " +
                          arguments;
    ProbeRun run;
    run.status = options.terminal ? runWithTerminal(command, &run.terminal) : runWithPipe(command, &run.terminal);
    const fs::path logs = logFolder.empty() ? folder.path() : logFolder;
    run.log = readText(logs / "zembra.log");
    run.crashLog = readText(logs / "crash_log.txt");
    run.hasCrashLog = fs::exists(logs / "crash_log.txt");
    return run;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Startup, AStartRoutineThatReturnsEndsWithItsResult) {
    ScratchFolder folder;
    ProbeRun run = runProbe(folder, "return");
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(has(run.log, "[SDL] Log file: zembra.log\n"));
    EXPECT_TRUE(has(run.log, "[SDL] Exception handler initialized - crash logs will be written to crash_log.txt\n"));
    EXPECT_TRUE(has(run.log, "[MAIN] Pimbleroth\n"));
    // The options file is read once, by the main thread before the window.
    size_t reads = 0;
    for (size_t at = run.log.find("[CFG] No config file found"); at != std::string::npos;
         at = run.log.find("[CFG] No config file found", at + 1))
        ++reads;
    EXPECT_EQ(reads, 1u) << run.log;
    EXPECT_TRUE(has(run.log, "[SDL] Compiled the "));
    // The end line is the last line of the log.
    const std::string end = "[SDL] The game thread ended (result 0): closing the window\n";
    ASSERT_GE(run.log.size(), end.size());
    EXPECT_EQ(run.log.substr(run.log.size() - end.size()), end);
    // Nothing went wrong: no crash log, and not a word on the terminal.
    EXPECT_FALSE(run.hasCrashLog);
    EXPECT_EQ(run.terminal, "");
}

TEST(CrashLog, ACleanRunRemovesThePreviousRunsCrashLog) {
    ScratchFolder folder;
    folder.write("crash_log.txt", "an old report\n");
    ProbeRun run = runProbe(folder, "return");
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_FALSE(run.hasCrashLog);
}

// Ctrl-C, SIGTERM and SIGHUP end the program at any moment, start-up included, with the normal
// end: the end line logged and exit code 128 + the signal. The game's marker archive and the
// options file are named pipes, which would block for ever if anything opened them for reading.
TEST(Startup, StopSignalsEndTheProgramAtAnyMomentEvenWithPipesForFiles) {
    struct Case {
        int signal;
        const char* name;
        const char* waitFor; // the moment the signal is sent
    };
    const Case cases[] = {
        {SIGTERM, "SIGTERM", "[TEST] frame 1\n"},     {SIGINT, "SIGINT", "[TEST] frame 1\n"},
        {SIGHUP, "SIGHUP", "[TEST] frame 1\n"},       {SIGTERM, "SIGTERM", "=== Zembra log started"}, // during the start-up
        {SIGINT, "SIGINT", "=== Zembra log started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after " + c.waitFor);
        ScratchFolder folder;
        writeStartOfGameFiles(folder);
        ASSERT_EQ(mkfifo(folder.file("PERE.PAK").c_str(), 0644), 0);
        ASSERT_EQ(mkfifo(folder.file("veld_remaster.cfg").c_str(), 0644), 0);
        pid_t pid = startProbe(folder, "frames");
        ASSERT_GT(pid, 0);
        bool reached = waitForLogLine(folder, c.waitFor, std::chrono::seconds(60));
        kill(pid, c.signal);
        int status = waitForEnd(pid, std::chrono::seconds(10));
        std::string log = readText(folder.path() / "zembra.log");
        ASSERT_TRUE(reached) << log;
        ASSERT_NE(status, -1) << "still running 10 s (at the machine's pace) after " << c.name << "\n" << log;
        EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << log;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << log; // the log also holds the sanitizers' reports
        const std::string end = std::string("[SDL] Stopped by ") + c.name + " (signal " + std::to_string(c.signal) +
                                "): exit code " + std::to_string(128 + c.signal) + "\n";
        EXPECT_TRUE(has(log, end)) << log;
        if (has(log, "[SDL] Compiled the ")) {
            EXPECT_TRUE(has(log, "veld_remaster.cfg (a named pipe, not a regular file): kept as it is")) << log;
        }
        EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "veld_remaster.cfg"));
    }
}

// A second copy started on the folder of a running one writes a log of its own name and says so;
// the running copy's log stays where it is, whole.
TEST(Startup, ASecondCopyLeavesTheRunningCopysLogAlone) {
    ScratchFolder folder;
    writeStartOfGameFiles(folder);
    folder.write("PERE.PAK", std::string());
    const pid_t first = startProbe(folder, "frames");
    ASSERT_GT(first, 0);
    const bool running = waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(60));
    ProbeRun second;
    if (running)
        second = runProbe(folder, "return");
    kill(first, SIGTERM);
    const int status = waitForEnd(first, std::chrono::seconds(10));
    const std::string log = readText(folder.path() / "zembra.log");
    ASSERT_TRUE(running) << log;
    EXPECT_TRUE(second.exited() && second.exitCode() == 0) << second.terminal;
    const std::string at = fs::canonical(folder.path()).string();
    EXPECT_EQ(second.terminal, "Zembra: another copy of the program is running in " + at + ": this one logs to " + at +
                                   "/zembra.2.log\n");
    const std::string own = readText(folder.path() / "zembra.2.log");
    EXPECT_TRUE(has(own, "[SDL] The game thread ended (result 0)")) << own;
    EXPECT_TRUE(has(log, "[TEST] frame 1\n"));
    EXPECT_TRUE(has(log, "[SDL] Stopped by SIGTERM")) << log;
    EXPECT_FALSE(has(log, "The game thread ended (result 0)")) << log;
    EXPECT_FALSE(fs::exists(folder.path() / "zembra.prev.log"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
}

// In a folder where neither the log nor a crash log can be written, the terminal is told and the
// start-up promises no crash log; the log's lines reach standard output.
TEST(Startup, AFolderThatTakesNoLogIsToldOfAndPromisesNoCrashLog) {
    ScratchFolder folder;
    folder.write("zembra.log/keep", "x");
    folder.write("crash_log.txt/keep", "x");
    ProbeRun run = runProbe(folder, "return");
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 0);
    const std::string at = fs::canonical(folder.path()).string();
    EXPECT_TRUE(has(run.terminal, "Zembra: no log file: " + at + "/zembra.log cannot be written (Is a directory); "
                                                               "the log's lines go to standard output\n"))
        << run.terminal;
    EXPECT_TRUE(has(run.terminal, "[SDL] Exception handler initialized - crash_log.txt cannot be written here: crash "
                                  "reports go to standard output\n"))
        << run.terminal;
    EXPECT_FALSE(has(run.terminal, "crash logs will be written"));
    EXPECT_TRUE(has(run.terminal, "[SDL] The game thread ended (result 0)")) << run.terminal;
}

// Where the folder's file system has no locks (an NFSv3 share without its lock service), or has them
// as NFS does, the log is written all the same; written unlocked, its one line says so. A run that
// has ended leaves the log's name to the next.
TEST(Startup, WhereLocksFailTheLogIsWrittenAndSaysSo) {
    for (const FileLocks kind : {FileLocks::Missing, FileLocks::WritersOnly}) {
        SCOPED_TRACE(fileLocksName(kind));
        ScratchFolder folder;
        ProbeOptions options;
        const PreloadedFileLocks locks(kind, FILE_LOCK_PRELOAD, folder.file("preloaded.txt"));
        for (const std::string& entry : locks.environment)
            options.environment += entry.substr(0, entry.find('=') + 1) + shellQuoted(entry.substr(entry.find('=') + 1)) + " ";
        const ProbeRun run = runProbe(folder, "return", options);
        ASSERT_TRUE(locks.loaded()) << "the file-lock library was not preloaded into the program:\n" << run.terminal;
        ASSERT_TRUE(run.exited());
        EXPECT_EQ(run.exitCode(), 0) << run.terminal;
        EXPECT_FALSE(has(run.terminal, "no log file")) << run.terminal;
        EXPECT_TRUE(has(run.log, "[SDL] Log file: zembra.log\n")) << run.log;
        EXPECT_TRUE(has(run.log, "[SDL] The game thread ended (result 0)")) << run.log;
        const std::string at = fs::canonical(folder.path()).string();
        EXPECT_EQ(countOf(run.log, "[FILE] File locks are not available in " + at +
                                       " (No locks available): a temporary left by a write that was cut off is "
                                       "removed once it is 24 hours old\n"),
                  kind == FileLocks::Missing ? 1 : 0)
            << run.log;
        EXPECT_EQ(countOf(run.log + run.terminal, "File locks are not available"), kind == FileLocks::Missing ? 1 : 0)
            << run.log << run.terminal;
        // Unlocked, the run names itself, so that the next one knows it has ended and takes its log's name.
        EXPECT_EQ(countOf(run.log, "\n[SDL] Log writer: process "), kind == FileLocks::Missing ? 1 : 0) << run.log;
        const ProbeRun next = runProbe(folder, "return", options);
        EXPECT_TRUE(next.exited() && next.exitCode() == 0) << next.terminal;
        EXPECT_EQ(next.terminal, "");
        EXPECT_TRUE(has(next.log, "[SDL] Log file: zembra.log (previous session: zembra.prev.log)\n")) << next.log;
        EXPECT_EQ(readText(folder.path() / "zembra.prev.log"), run.log);
        EXPECT_FALSE(fs::exists(folder.path() / "zembra.2.log"));
    }
}

TEST(Startup, AnExceptionOnTheGameThreadEndsWithMinusOne) {
    ScratchFolder folder;
    ProbeRun run = runProbe(folder, "throw");
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 255);
    const std::string caught = "[SDL] CRITICAL: Unhandled C++ exception on game thread: the probe's start routine failed\n";
    const std::string end = "[SDL] The game thread ended (result -1): closing the window\n";
    ASSERT_TRUE(has(run.log, caught)) << run.log;
    ASSERT_TRUE(has(run.log, end));
    EXPECT_LT(run.log.find(caught), run.log.find(end));
}

// A reader that has gone (`Zembra | head -1`, a closed terminal) is no reason to end: a fatal end
// keeps its exit code, and a game whose log goes to standard output plays on to its own end.
TEST(Startup, AReaderThatHasGoneEndsNothing) {
    struct Case {
        const char* name;
        bool logOnOutput; // no log file can be written here
        const char* data; // under the scratch folder
        int exitCode;
    };
    const Case cases[] = {{"no data folder", false, "nowhere", 1}, {"the log on standard output", true, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        if (c.logOnOutput) {
            folder.write("zembra.log/keep", "x");
            folder.write("crash_log.txt/keep", "x");
            folder.write("PERE.PAK", std::string());
            writeStartOfGameFiles(folder);
        }
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]); // the reader has gone before the first line
        StartOptions start;
        start.output = ends[1];
        start.data = (folder.path() / c.data).string();
        const pid_t pid = startProbe(folder, "return", start);
        close(ends[1]);
        ASSERT_GT(pid, 0);
        const int status = waitForEnd(pid, std::chrono::seconds(120));
        ASSERT_NE(status, -1) << "still running after 120 s (at the machine's pace)";
        EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        if (!c.logOnOutput) {
            EXPECT_TRUE(has(readText(folder.path() / "zembra.log"), "[FILE] Error: no game was found in the data folder\n"));
        }
    }
}

// The processes whose parent is the given one.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (processState(entry.path().string()).parent == parent)
            children.push_back(pid_t(std::stoi(name)));
    }
    return children;
}

// The processes below the given one, parents before their children.
std::vector<pid_t> descendantsOf(pid_t parent) {
    std::vector<pid_t> found = childrenOf(parent);
    for (size_t i = 0; i < found.size(); ++i)
        for (pid_t child : childrenOf(found[i]))
            found.push_back(child);
    return found;
}

// Waits until each process has ended and is reaped (this test took in the processes whose parent
// ended); whether they all ended within a limit of `alone` at the machine's pace. Those left are
// killed.
bool reapAll(const std::vector<pid_t>& processes, std::chrono::seconds alone) {
    std::vector<pid_t> left = processes;
    const bool ended = waitPaced(alone, [&] {
        std::erase_if(left, [](pid_t p) {
            const pid_t ended = waitpid(p, nullptr, WNOHANG);
            return ended == p || (ended < 0 && errno == ECHILD);
        });
        return left.empty();
    }, std::chrono::milliseconds(20));
    for (pid_t p : left) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
    }
    return ended;
}

// The windowing library shows its error box through zenity when its own box cannot be drawn, so the
// error box's cases run with zenity on the PATH and without it, whatever the machine has. The
// stand-in writes down each call (its process); as zenity does, it fails when no display answers (a Wayland display
// counts as one), and otherwise shows its box until it is ended. With `noWayland`, it is a zenity whose
// toolkit cannot use the Wayland display either (a Wayland-only session it cannot connect to).
struct Zenity {
    bool onPath;
    ScratchFolder place;

    explicit Zenity(bool onPath, bool noWayland = false) : onPath(onPath) {
        fs::create_directories(place.path() / "bin");
        if (!onPath)
            return;
        place.write("bin/zenity", "#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ >> " + shellQuoted(place.file("calls")) + "\n" +
                                      (noWayland ? "" : "[ -n \"$WAYLAND_DISPLAY\" ] || ") +
                                      "xwininfo -root >/dev/null 2>&1 || "
                                      "{ echo \"cannot open display: $DISPLAY\" >&2; exit 1; }\nexec sleep 3600\n");
        fs::permissions(place.file("bin/zenity"), fs::perms::owner_all);
    }
    const char* name() const { return onPath ? "zenity on the PATH" : "no zenity"; }
    // The PATH of the program: the stand-in or nothing.
    std::string path() const { return "PATH=" + place.file("bin"); }
    std::string pathForShell() const { return "PATH=" + shellQuoted(place.file("bin")); }
    std::string calls() const { return place.readText("calls"); }
    // The process of the stand-in's first call, 0 before it.
    pid_t process() const { return pid_t(std::atoi(calls().c_str())); }
};

// The environment of a program that shows its error box on the X server, with or without zenity
// (a Wayland display of the test's own machine is not taken).
std::vector<std::string> boxEnvironment(const std::string& display, const Zenity& zenity) {
    return {"DISPLAY=" + display,  "SDL_VIDEODRIVER=x11", "DBUS_SESSION_BUS_ADDRESS=disabled:", "WAYLAND_DISPLAY=",
            "LIBGL_ALWAYS_SOFTWARE=1", zenity.path()};
}

// The program started on the X server so that it ends with its error box: from the main thread (no
// game, in a folder that does not exist) or from the game thread (the resources' archive damaged).
pid_t startForErrorBox(const std::string& display, const ScratchFolder& folder, const Zenity& zenity, bool gameThread) {
    StartOptions start;
    start.environment = boxEnvironment(display, zenity);
    if (gameThread) {
        writeStartOfGameFiles(folder);
        folder.write("PERE.PAK", std::string());
        folder.write("OBR_RESS.PAK", std::vector<uint8_t>{0xff, 0xff, 0xff, 0x7f, 1, 2, 3});
    } else {
        start.data = (folder.path() / "nowhere").string();
    }
    return startProbe(folder, "return", start);
}

// Whether the error box's window is there (or, with `shown` false, gone) within the limit.
bool boxShownOn(const VirtualDisplay& server, bool shown = true) {
    std::string found;
    return waitPaced(std::chrono::seconds(120), [&] {
        return (runWithPipe("DISPLAY=" + server.display + " xwininfo -name 'Orvane: Newlume' 2>/dev/null", &found) == 0) == shown;
    }, std::chrono::milliseconds(50));
}

// A fatal end's error box is drawn by processes of the program's. A stop signal while the box is
// shown, to the whole process group (Ctrl-C), to the program alone (kill) or to a process of the box
// (a task manager's "End process"), ends the program at once through its stop (the log line, 128 +
// the signal) and takes the box with it: no process of the program is left, and no second box is
// shown. A box ended otherwise (SIGKILL) is not shown a second time either: the program ends as after
// the box, and the log says why the box went. This test takes in the processes whose parent ends, so
// that it sees whether the box's processes end.
TEST(Startup, AStopSignalEndsTheProgramAndItsErrorBox) {
    if (!haveTool("Xvfb") || !haveTool("xwininfo"))
        SKIP_WITHOUT_TOOL() << "Xvfb or xwininfo is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    enum Target { group, program, boxFirst, boxLast };
    const struct {
        int signal;
        const char* name;
        Target target;
    } cases[] = {{SIGINT, "SIGINT", group},     {SIGTERM, "SIGTERM", program}, {SIGTERM, "SIGTERM", boxFirst},
                 {SIGTERM, "SIGTERM", boxLast}, {SIGHUP, "SIGHUP", boxLast},   {SIGKILL, "SIGKILL", boxLast},
                 {SIGKILL, "SIGKILL", boxFirst}};
    const char* targetNames[] = {" to the group", " to the program", " to the box's first process", " to the box's last process"};
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (bool withZenity : {true, false}) {
        for (const auto& c : cases) {
            const Zenity zenity(withZenity);
            SCOPED_TRACE(std::string(c.name) + targetNames[c.target] + ", " + zenity.name());
            ScratchFolder folder;
            StartOptions start;
            start.data = (folder.path() / "nowhere").string();
            start.environment = boxEnvironment(server.display, zenity);
            start.ownGroup = true;
            const pid_t pid = startProbe(folder, "return", start);
            ASSERT_GT(pid, 0);
            const bool shown = boxShownOn(server);
            const std::vector<pid_t> box = descendantsOf(pid);
            if (shown && !box.empty())
                kill(c.target == group ? -pid : c.target == program ? pid : c.target == boxFirst ? box.front() : box.back(),
                     c.signal);
            const int status = waitForEnd(pid, std::chrono::seconds(20));
            const bool boxEnded = reapAll(box, std::chrono::seconds(20));
            const std::string log = readText(folder.path() / "zembra.log");
            if (zenity.process() > 0)
                reapAll({zenity.process()}, std::chrono::seconds(0));
            ASSERT_TRUE(shown) << "no error box was shown\n" << log;
            ASSERT_FALSE(box.empty()) << "the box's processes";
            ASSERT_NE(status, -1) << "still running 20 s (at the machine's pace) after " << c.name << "\n" << log;
            if (c.signal == SIGKILL) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
                EXPECT_EQ(lastLineOf(log), "[SDL] The error box went before it was closed: its process was ended by " +
                                               std::string(c.target == boxLast ? "signal 9 (Killed)" : "a signal") +
                                               "; no second box is shown\n")
                    << log;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status << "\n" << log;
                EXPECT_TRUE(has(log, std::string("[SDL] Stopped by ") + c.name)) << log;
            }
            EXPECT_TRUE(boxEnded) << "the box's processes outlived the program by 20 s (at the machine's pace)";
            EXPECT_EQ(zenity.calls(), "") << "a second box";
            ASSERT_TRUE(boxShownOn(server, false)) << "the box's window is left on the display";
        }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A stand-in for a program that a library starts and that leaves a process of its own running, as
// dbus-launch leaves the session bus's daemon: that process writes its number in the folder named by
// STAND_IN_RECORDS ("<name>.<number>") and waits. Python keeps the signal mask it was started with (a
// shell would clear it), as the daemon does.
const char* const lingeringStandIn = R"(#!/usr/bin/env python3
import os, sys, time
if os.fork() == 0:
    quiet = os.open(os.devnull, os.O_RDWR)
    for descriptor in (0, 1, 2):
        os.dup2(quiet, descriptor)
    name = os.path.basename(sys.argv[0]) + "." + str(os.getpid())
    open(os.path.join(os.environ["STAND_IN_RECORDS"], name), "w").close()
    time.sleep(3600)
sys.exit(1)
)";

// A path in a D-Bus address: every byte but the few that may stand as they are, as %hh.
std::string dbusAddressValue(const std::string& text) {
    std::string escaped;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || std::strchr("-_/.*", c)) {
            escaped += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            escaped += hex;
        }
    }
    return escaped;
}

// The processes that the program's libraries start take the stop signals as any program does, from
// the main thread as from a thread whose signals the windowing library blocks: the session bus's
// program, which the library's D-Bus use starts during the video part's start (here through a bus
// address that names a program, as it starts dbus-launch where no bus is known), and the web browser
// that it starts from the game thread. What each leaves running begins with no signal blocked, and
// SIGTERM ends it; so does SIGTERM the program.
TEST(Startup, TheProcessesThatTheLibrariesStartTakeStopSignals) {
    if (!haveTool("Xvfb") || !haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "Xvfb or python3 is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    ScratchFolder standIns, folder;
    standIns.write("bin/session-bus", lingeringStandIn);
    standIns.write("bin/xdg-open", lingeringStandIn);
    fs::create_directories(standIns.path() / "records");
    for (const char* name : {"bin/session-bus", "bin/xdg-open"})
        fs::permissions(standIns.file(name), fs::perms::owner_all);
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); // what the stand-ins leave running becomes this test's
    const char* path = std::getenv("PATH");
    const pid_t pid = startFramesOn(server.display, folder, "frames-open-url",
                                    {"DBUS_SESSION_BUS_ADDRESS=unixexec:path=" + dbusAddressValue(standIns.file("bin/session-bus")),
                                     "PATH=" + standIns.file("bin") + ":" + (path ? path : "/usr/bin:/bin"),
                                     "STAND_IN_RECORDS=" + standIns.file("records")});
    ASSERT_GT(pid, 0);
    std::map<std::string, pid_t> left; // a stand-in's name, and the process it left
    const bool started = waitPaced(std::chrono::seconds(120), [&] {
        for (const auto& entry : fs::directory_iterator(standIns.path() / "records")) {
            const std::string name = entry.path().filename().string();
            left[name.substr(0, name.rfind('.'))] = pid_t(std::stoi(name.substr(name.rfind('.') + 1)));
        }
        return left.size() == 2 && has(readText(folder.path() / "zembra.log"), "[TEST] frame 1\n");
    }, std::chrono::milliseconds(50));
    std::map<std::string, std::string> blocked;
    for (const auto& [name, process] : left) {
        const std::string status = readText("/proc/" + std::to_string(process) + "/status");
        const size_t at = status.find("SigBlk:\t");
        blocked[name] = at == std::string::npos ? "?" : status.substr(at + 8, status.find('\n', at) - at - 8);
        kill(process, SIGTERM);
    }
    // Ended: gone, or left for this test to reap once its parent has gone.
    const auto ended = [](pid_t process) {
        const char state = processState("/proc/" + std::to_string(process)).state;
        return state == 0 || state == 'Z';
    };
    const auto allEnded = [&] {
        return std::all_of(left.begin(), left.end(), [&](const auto& entry) { return ended(entry.second); });
    };
    const bool standInsEnded = waitPaced(std::chrono::seconds(20), allEnded, std::chrono::milliseconds(20));
    for (const auto& entry : left)
        kill(entry.second, SIGKILL);
    kill(pid, SIGTERM);
    const int status = waitForEnd(pid, std::chrono::seconds(20));
    waitPaced(std::chrono::seconds(20), allEnded, std::chrono::milliseconds(20));
    for (const pid_t child : childrenOf(getpid())) // the stand-ins and what they left
        waitpid(child, nullptr, WNOHANG);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    const std::string log = readText(folder.path() / "zembra.log");
    ASSERT_TRUE(started) << left.size() << " of 2 stand-ins started\n" << log;
    for (const auto& [name, mask] : blocked)
        EXPECT_EQ(mask, "0000000000000000") << "signals blocked in what " << name << " left running";
    EXPECT_TRUE(standInsEnded) << "what the stand-ins left running outlived SIGTERM by 20 s (at the machine's pace)";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status << "\n" << log;
}

// Where no X server answers but Wayland does, the windowing library's own box cannot be drawn and
// zenity shows the message: a stop signal to zenity, or to the process that keeps it, ends the
// program at once as well. Without zenity the log says that no box could be shown.
TEST(Startup, WhereOnlyZenityCanShowTheErrorBoxAStopSignalEndsTheProgram) {
    // Where the Wayland display's socket lies (no server speaks on it): a folder reached by a short
    // path, since the socket's path must fit its address, as the program's must that connects to it.
    const ScratchFolder runtimeFolder;
    const ShortFolderPath runtime(runtimeFolder.path());
    const int wayland = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = runtime.file("wayland-test");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    ASSERT_EQ(bind(wayland, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(wayland, 16), 0);
    const struct {
        bool withZenity;
        int signal;
        bool toKeeper;  // to the process that keeps zenity, else to zenity itself
        bool noWayland; // zenity cannot open the Wayland display either
    } cases[] = {{true, SIGTERM, false, false}, {true, SIGHUP, true, false}, {false, 0, false, false}, {true, 0, false, true}};
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const auto& c : cases) {
        const Zenity zenity(c.withZenity, c.noWayland);
        SCOPED_TRACE(std::string(zenity.name()) + (c.noWayland ? ", which cannot open a display"
                                                   : c.signal == 0 ? "" : c.toKeeper ? ", to its keeper" : ", to zenity"));
        ScratchFolder folder;
        StartOptions start;
        start.data = (folder.path() / "nowhere").string();
        start.environment = {"DISPLAY=:" + std::to_string(60000 + getpid() % 5000), "SDL_VIDEODRIVER=x11",
                             "DBUS_SESSION_BUS_ADDRESS=disabled:", "XDG_RUNTIME_DIR=" + runtime.path(),
                             "WAYLAND_DISPLAY=wayland-test", zenity.path()};
        start.ownGroup = true;
        const pid_t pid = startProbe(folder, "return", start);
        ASSERT_GT(pid, 0);
        const bool shown = c.withZenity && !c.noWayland &&
                           waitPaced(std::chrono::seconds(120), [&] { return zenity.process() > 0; }, std::chrono::milliseconds(20));
        const std::vector<pid_t> box = descendantsOf(pid);
        if (shown)
            kill(c.toKeeper ? box.front() : zenity.process(), c.signal);
        const int status = waitForEnd(pid, std::chrono::seconds(c.withZenity && !c.noWayland ? 20 : 120));
        const bool boxEnded = reapAll(box, std::chrono::seconds(20));
        const std::string log = readText(folder.path() / "zembra.log");
        ASSERT_NE(status, -1) << "still running\n" << log;
        EXPECT_TRUE(boxEnded) << "the box's processes outlived the program by 20 s (at the machine's pace)";
        if (!c.withZenity) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
            EXPECT_EQ(lastLineOf(log), "[SDL] The error box could not be shown: zenity reported error or failed to launch: 129\n")
                << log;
            continue;
        }
        if (c.noWayland) { // zenity's failure is no box shown, whatever the windowing library counts it as
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
            EXPECT_TRUE(has(log, "cannot open display: :")) << "zenity's own words\n" << log;
            EXPECT_EQ(lastLineOf(log), "[SDL] The error box could not be shown: zenity could not open a display (it ended "
                                       "with exit code 1)\n")
                << log;
            continue;
        }
        ASSERT_TRUE(shown) << "zenity was not asked\n" << log;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status << "\n" << log;
        EXPECT_TRUE(has(log, "[SDL] Stopped by ")) << log;
        const std::string calls = zenity.calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 1) << calls;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    close(wayland);
}

// While the error box is shown, the game's window behind it is not: it would answer nothing, neither
// its close button nor the window manager's ping, since the thread that shows the box (the main
// thread at game detection, the game thread when a file of the game is missing) waits for the box.
TEST(Startup, TheGameWindowIsHiddenWhileTheErrorBoxShows) {
    if (!haveTool("Xvfb") || !haveTool("openbox") || !haveTool("xdotool") || !haveTool("xwininfo"))
        SKIP_WITHOUT_TOOL() << "Xvfb, openbox, xdotool or xwininfo is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.startWindowManager());
    for (bool gameThread : {false, true}) {
        SCOPED_TRACE(gameThread ? "a damaged archive (the game thread's box)" : "no game (the main thread's box)");
        const Zenity zenity(false);
        ScratchFolder folder;
        const pid_t pid = startForErrorBox(server.display, folder, zenity, gameThread);
        ASSERT_GT(pid, 0);
        const bool shown = boxShownOn(server);
        FramedWindow window;
        const bool hidden = shown && waitPaced(std::chrono::seconds(10), [&] { return !server.readFramedWindow(pid, &window); },
                                               std::chrono::milliseconds(100));
        kill(pid, SIGTERM);
        const int status = waitForEnd(pid, std::chrono::seconds(20));
        const std::string log = readText(folder.path() / "zembra.log");
        ASSERT_TRUE(shown) << "no error box was shown\n" << log;
        EXPECT_TRUE(hidden) << "the game's window is shown behind the box\n" << window.told;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status << "\n" << log;
        ASSERT_TRUE(boxShownOn(server, false)) << "the box's window is left on the display";
    }
}

// The program drawing its frames on a virtual X server of its own, with a window manager when asked.
struct FramesOnAServer {
    VirtualDisplay server;
    ScratchFolder folder;
    pid_t pid = -1;
    FramesOnAServer() = default;
    FramesOnAServer(const FramesOnAServer&) = delete;
    FramesOnAServer& operator=(const FramesOnAServer&) = delete;
    ~FramesOnAServer() {
        if (pid > 0)
            waitForEnd(pid, std::chrono::seconds(0)); // ended by now, or killed
    }
    // Whether the server (and the manager) started, and the program drew its first frame on it.
    bool start(bool managed) {
        if (!server.start() || (managed && !server.startWindowManager()))
            return false;
        pid = startFramesOn(server.display, folder);
        return pid > 0 && waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(120));
    }
    // The program's wait status once it ended, or -1 when it was still running 120 s (at the
    // machine's pace) after it was asked to end.
    int waitForItsEnd() {
        const int status = waitForEnd(pid, std::chrono::seconds(120));
        pid = -1;
        return status;
    }
    std::string log() const { return readText(folder.path() / "zembra.log"); }
    std::string terminal() const { return readText(folder.path() / "terminal.txt"); }
};

// The X server going away ends the program through its own fatal end: the log says why in its last
// line and the exit code is 1 (not Xlib's exit, which runs the static destructors under the
// running threads, nor a crash of the GL driver that asked the server in vain). So at every moment,
// from the start-up, before the window exists and before its GL context does, to the frames: the
// server is stopped while the program is held just after the line it logged (the line shows the
// moment), and the program is let go. Two entries, so that each keeps to its time.
void loseTheXServerAt(const std::vector<const char*>& moments) {
    for (const char* moment : moments) {
        SCOPED_TRACE(std::string("after ") + moment);
        VirtualDisplay server;
        if (!server.start())
            SKIP_WITHOUT_TOOL() << "Xvfb is missing (scripts/install-deps installs it), or it did not start";
        ScratchFolder folder;
        const pid_t pid = startFramesOn(server.display, folder);
        ASSERT_GT(pid, 0);
        const bool reached = waitForLogLine(folder, moment, std::chrono::seconds(120));
        kill(pid, SIGSTOP);
        int held = 0;
        waitpid(pid, &held, WUNTRACED);
        server.stop();
        kill(pid, SIGCONT);
        const int status = waitForEnd(pid, std::chrono::seconds(120));
        const std::string log = readText(folder.path() / "zembra.log");
        ASSERT_TRUE(reached) << log;
        ASSERT_NE(status, -1) << "still running 120 s (at the machine's pace) after the X server ended\n" << log;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
        EXPECT_EQ(WEXITSTATUS(status), 1) << log;
        const std::string end = "[SDL] FATAL: The connection to the X server " + server.display + " was lost\n";
        EXPECT_TRUE(log.size() >= end.size() && log.substr(log.size() - end.size()) == end) << log;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "crash_log.txt")) << readText(folder.path() / "crash_log.txt");
    }
}

TEST(Startup, LosingTheXServerDuringTheStartUpEndsTheProgramWithALogLine) {
    loseTheXServerAt({"[AL] Audio output", "[CFG] No config file found", "[SDL] Compiled the ", "[MAIN] Pimbleroth\n"});
}

TEST(Startup, LosingTheXServerEndsTheProgramWithALogLine) { loseTheXServerAt({"[TEST] frame 1\n"}); }

// The X server lost while the error box shows, the box of the main thread or of the game thread: the
// program ends as for that loss, whose line is the log's last. The box given up is no failure of
// another box (zenity is not asked, and no "could not be shown" line follows).
TEST(Startup, LosingTheXServerWhileTheErrorBoxShowsEndsWithThatLoss) {
    if (!haveTool("xwininfo"))
        SKIP_WITHOUT_TOOL() << "xwininfo is missing (scripts/install-deps installs it)";
    for (bool withZenity : {true, false}) {
        for (bool gameThread : {false, true}) {
            const Zenity zenity(withZenity);
            SCOPED_TRACE(std::string(gameThread ? "the game thread's box, " : "the main thread's box, ") + zenity.name());
            VirtualDisplay server;
            if (!server.start())
                SKIP_WITHOUT_TOOL() << "Xvfb is missing (scripts/install-deps installs it), or it did not start";
            ScratchFolder folder;
            const pid_t pid = startForErrorBox(server.display, folder, zenity, gameThread);
            ASSERT_GT(pid, 0);
            const bool shown = boxShownOn(server);
            server.stop();
            const int status = waitForEnd(pid, std::chrono::seconds(120));
            const std::string log = readText(folder.path() / "zembra.log");
            ASSERT_TRUE(shown) << "no error box was shown\n" << log;
            ASSERT_NE(status, -1) << "still running 120 s (at the machine's pace) after the X server ended\n" << log;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
            const std::string lost = "[SDL] FATAL: The connection to the X server " + server.display + " was lost\n";
            EXPECT_EQ(lastLineOf(log), lost) << log;
            EXPECT_EQ(log.find(lost), log.rfind(lost)) << "told twice\n" << log;
            EXPECT_FALSE(has(log, "could not be shown")) << log;
            EXPECT_EQ(zenity.calls(), "");
        }
    }
}

// The X server lost while the windowing library opens its connection, before its start returns:
// the connection is cut as the library sends its first request, every time at that point. The end
// is the program's all the same, not Xlib's "XIO: fatal IO error".
TEST(Startup, LosingTheXServerWhileTheLibraryConnectsEndsTheProgramWithALogLine) {
    VirtualDisplay server;
    if (!server.start())
        SKIP_WITHOUT_TOOL() << "Xvfb is missing (scripts/install-deps installs it), or it did not start";
    XConnectionCutter cutter;
    ASSERT_TRUE(cutter.start(server.display));
    ScratchFolder folder;
    const pid_t pid = startFramesOn(cutter.display, folder);
    ASSERT_GT(pid, 0);
    const int status = waitForEnd(pid, std::chrono::seconds(120));
    const std::string log = readText(folder.path() / "zembra.log"), said = readText(folder.path() / "terminal.txt");
    ASSERT_NE(status, -1) << "still running 120 s after its connection was cut\n" << log;
    EXPECT_TRUE(cutter.cut()) << log;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 1) << log << said;
    EXPECT_EQ(lastLineOf(log), "[SDL] FATAL: The connection to the X server " + cutter.display + " was lost\n") << log;
    EXPECT_FALSE(has(log, "[AL] Audio output")) << "the loss came after the library's start\n" << log;
    EXPECT_EQ(said, "Zembra: lost the connection to the display " + cutter.display +
                        "\nIts X server ended or could no longer be reached; start Zembra again once the display is back. Log: " +
                        fs::canonical(folder.path()).string() + "/zembra.log\n");
    EXPECT_FALSE(has(said + log, "XIO")) << said << log;
}

// A fault that follows the loss of the X server (the GL driver's, on the answer it did not get) is
// that loss: its end does only what a signal handler may do. Another thread holds the standard
// output's lock, as a thread that was writing a line when the program faulted would: an end that
// formats or flushes would wait for it for ever.
TEST(Startup, AFaultAfterTheXServerIsLostEndsWithoutWaitingOnLocks) {
    VirtualDisplay server;
    if (!server.start())
        SKIP_WITHOUT_TOOL() << "Xvfb is missing (scripts/install-deps installs it), or it did not start";
    ScratchFolder folder;
    const pid_t pid = startFramesOn(server.display, folder, "fault-after-lost-server");
    ASSERT_GT(pid, 0);
    const bool watching = waitForLogLine(folder, "[TEST] watching the X server\n", std::chrono::seconds(120));
    server.stop();
    const int status = waitForEnd(pid, std::chrono::seconds(120));
    const std::string log = readText(folder.path() / "zembra.log"), said = readText(folder.path() / "terminal.txt");
    ASSERT_TRUE(watching) << log;
    ASSERT_NE(status, -1) << "still running 120 s after the fault\n" << log;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 1) << log;
    EXPECT_TRUE(has(log, "[TEST] the standard output is held\n")) << log;
    EXPECT_EQ(lastLineOf(log), "[SDL] FATAL: The connection to the X server " + server.display + " was lost\n") << log;
    EXPECT_TRUE(has(said, "Zembra: lost the connection to the display " + server.display + "\n")) << said;
    EXPECT_FALSE(fs::exists(folder.path() / "crash_log.txt")) << readText(folder.path() / "crash_log.txt");
}

// Another program destroys the game's window (a tool, a window manager or compositor that
// misbehaves): the requests for it are refused from then on. The program ends in its own words, the
// refused request and its error in the log's last line, exit code 1; not with Xlib's "X Error of
// failed request" and its exit. With a window manager too, which framed the window.
TEST(Startup, DestroyingTheWindowFromOutsideEndsTheProgramWithALogLine) {
    if (!haveTool("Xvfb") || !haveTool("openbox") || !haveTool("xdotool"))
        SKIP_WITHOUT_TOOL() << "Xvfb, openbox or xdotool is missing (scripts/install-deps installs them)";
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        FramesOnAServer run;
        const bool running = run.start(managed);
        const std::string window = running ? run.server.destroyWindowOf(run.pid) : "";
        const int status = run.waitForItsEnd();
        const std::string log = run.log(), said = run.terminal();
        ASSERT_TRUE(running) << log;
        ASSERT_FALSE(window.empty());
        ASSERT_NE(status, -1) << "still running 120 s after its window was destroyed\n" << log;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
        EXPECT_EQ(WEXITSTATUS(status), 1) << log << said;
        EXPECT_TRUE(endsWithDestroyedWindowLine(log, window)) << window << "\n" << log;
        EXPECT_TRUE(has(said, "Zembra: its window was destroyed by another program (X error Bad")) << said;
        EXPECT_TRUE(has(said, "start Zembra again. Log: " + fs::canonical(run.folder.path()).string() + "/zembra.log\n")) << said;
        EXPECT_FALSE(has(said + log, "X Error of failed request")) << said << log;
        EXPECT_FALSE(fs::exists(run.folder.path() / "crash_log.txt")) << readText(run.folder.path() / "crash_log.txt");
    }
}

// Another program has the server close the game's connection (xkill, xdotool windowkill: a
// desktop's force quit) while the server runs on: the program ends in its own words, exit code 1,
// and says that, not that the X server was lost.
TEST(Startup, AConnectionClosedByAnotherProgramIsNotToldAsALostServer) {
    if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xkill"))
        SKIP_WITHOUT_TOOL() << "Xvfb, xdotool or xkill is missing (scripts/install-deps installs them)";
    for (const char* tool : {"xdotool", "xkill"}) {
        SCOPED_TRACE(tool);
        FramesOnAServer run;
        const bool running = run.start(false);
        const std::string window = running ? run.server.killClientOf(run.pid, tool) : "";
        const int status = run.waitForItsEnd();
        const std::string log = run.log(), said = run.terminal(), display = run.server.display;
        ASSERT_TRUE(running) << log;
        ASSERT_FALSE(window.empty());
        ASSERT_NE(status, -1) << "still running 120 s after its connection was closed\n" << log;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
        EXPECT_EQ(WEXITSTATUS(status), 1) << log << said;
        EXPECT_TRUE(run.server.takesClients());
        EXPECT_EQ(lastLineOf(log), "[SDL] FATAL: The connection to the X server " + display +
                                       " was closed by another program; the server runs on\n")
            << log;
        EXPECT_EQ(said, "Zembra: its connection to the display " + display +
                            " was closed by another program\nThe X server runs on: a tool or a desktop's force quit (xkill) "
                            "ended the connection; start Zembra again. Log: " +
                            fs::canonical(run.folder.path()).string() + "/zembra.log\n");
        EXPECT_FALSE(fs::exists(run.folder.path() / "crash_log.txt")) << readText(run.folder.path() / "crash_log.txt");
    }
}

// The window of the given name on the display (an error box: "Critical Error" for a crash's, the
// game's name for a fatal end's), once it is shown, within a limit at the machine's pace; "" when
// none came, or the program ended without it (it is left to be reaped).
std::string windowNamedOn(const std::string& display, const std::string& name, pid_t program) {
    std::string id;
    waitPaced(std::chrono::seconds(120), [&] {
        std::string told;
        runWithPipe("DISPLAY=" + display + " xwininfo -name " + shellQuoted(name) + " 2>/dev/null", &told);
        const size_t at = told.find("Window id: ");
        id = at == std::string::npos ? "" : told.substr(at + 11, told.find(' ', at + 11) - at - 11);
        siginfo_t ended{};
        return !id.empty() || (waitid(P_PID, id_t(program), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == program);
    }, std::chrono::milliseconds(50));
    return id;
}

// Answers the box as a player does, with the Return key on its OK button; whether xdotool could.
bool answerBox(const std::string& display, const std::string& window) {
    return !window.empty() && runCommand("DISPLAY=" + display + " xdotool windowfocus --sync " + window + " key --window " +
                                         window + " Return >/dev/null 2>&1") == 0;
}

// The crash's end: the crash report, the log's crash line, and the end by the fault's own signal;
// nothing said of a lost X server. `sentBy`: the process that sent the signal, 0 for a fault.
void expectACrashsEnd(int status, const ScratchFolder& folder, pid_t sentBy) {
    const std::string log = readText(folder.path() / "zembra.log"), said = readText(folder.path() / "terminal.txt");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status << "\n" << log;
    EXPECT_TRUE(fs::exists(folder.path() / "crash_log.txt")) << log;
    EXPECT_TRUE(has(log, "CRITICAL: Unhandled exception 0xC0000005 - stack trace written to crash_log.txt\n")) << log;
    EXPECT_FALSE(has(log + said, "lost")) << log << said;
    const std::string sender = sentBy ? " sent by process " + std::to_string(sentBy) : "";
    EXPECT_TRUE(has(said, "Zembra: crashed (ACCESS VIOLATION" + sender + ").\n")) << said;
}

// Over ssh's X forwarding (a stand-in here: a forwarder that closes at once a connection without
// its cookie, as ssh does), every end is told as what it is: a box closed with its OK ends as after
// any box, a crash during play is a crash with its report and its box, a connection that another
// program had the server close is told so. No connection is tried without the display's cookie
// (ssh would print "X11 connection rejected because of wrong authentication" on the terminal).
TEST(Startup, OverAForwardedDisplayEveryEndIsToldAsItIs) {
    if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xwininfo"))
        SKIP_WITHOUT_TOOL() << "Xvfb, xdotool or xwininfo is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    ScratchFolder keys;
    XForwarder forwarder;
    ASSERT_TRUE(forwarder.start(server.display, keys.file("authority")));
    const std::string authority = "XAUTHORITY=" + keys.file("authority");
    enum Case { boxAnswered, crash, connectionClosed };
    for (const Case c : {boxAnswered, crash, connectionClosed}) {
        SCOPED_TRACE(c == boxAnswered ? "the error box answered with OK" : c == crash ? "a crash during play" : "xdotool windowkill");
        ScratchFolder folder;
        pid_t pid = -1;
        if (c == boxAnswered) {
            const Zenity zenity(false);
            StartOptions start;
            start.data = (folder.path() / "nowhere").string();
            start.environment = boxEnvironment(forwarder.display, zenity);
            start.environment.push_back(authority);
            pid = startProbe(folder, "return", start);
        } else {
            pid = startFramesOn(forwarder.display, folder, "frames", {authority});
        }
        ASSERT_GT(pid, 0);
        std::string box;
        bool answered = false, killed = false;
        if (c == boxAnswered) {
            box = windowNamedOn(server.display, "Orvane: Newlume", pid);
            answered = answerBox(server.display, box);
        } else if (waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(120))) {
            if (c == crash) {
                kill(pid, SIGSEGV);
                box = windowNamedOn(server.display, "Critical Error", pid);
                answered = answerBox(server.display, box);
            } else {
                killed = !server.killClientOf(pid, "xdotool").empty();
            }
        }
        const int status = waitForEnd(pid, std::chrono::seconds(120));
        const std::string log = readText(folder.path() / "zembra.log"), said = readText(folder.path() / "terminal.txt");
        ASSERT_NE(status, -1) << "still running\n" << log;
        EXPECT_EQ(forwarder.rejected(), 0) << "a connection without the display's cookie";
        if (c == connectionClosed) {
            ASSERT_TRUE(killed) << log;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
            EXPECT_EQ(lastLineOf(log), "[SDL] FATAL: The connection to the X server " + forwarder.display +
                                           " was closed by another program; the server runs on\n")
                << log;
            continue;
        }
        ASSERT_FALSE(box.empty()) << "no error box was shown\n" << log;
        EXPECT_TRUE(answered);
        if (c == crash) {
            expectACrashsEnd(status, folder, getpid());
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
            EXPECT_FALSE(has(log + said, "lost")) << log << said;
            EXPECT_FALSE(has(log, "The error box")) << "the box was answered\n" << log;
        }
    }
}

// Where the server takes the windowing library's connections but no more (a server at its limit of
// clients refuses the watching connection that comes next), the log says so, and a connection that then breaks is
// told as broken, the server's end or another program's close, for nothing can tell which: neither
// is told as a lost server.
TEST(Startup, WithoutAWatchingConnectionABreakIsToldAsABreak) {
    if (!haveTool("Xvfb") || !haveTool("xdotool"))
        SKIP_WITHOUT_TOOL() << "Xvfb or xdotool is missing (scripts/install-deps installs them)";
    enum Case { serverEnded, connectionClosed };
    for (const Case c : {serverEnded, connectionClosed}) {
        SCOPED_TRACE(c == serverEnded ? "the X server ended" : "xdotool windowkill");
        VirtualDisplay server;
        ASSERT_TRUE(server.start());
        ScratchFolder keys, folder;
        XForwarder forwarder;
        forwarder.takeNoMoreAfter(2); // the windowing library's: its display's and the one it asks on
        ASSERT_TRUE(forwarder.start(server.display, keys.file("authority")));
        const pid_t pid = startFramesOn(forwarder.display, folder, "frames", {"XAUTHORITY=" + keys.file("authority")});
        ASSERT_GT(pid, 0);
        const std::string refusedLine = "[SDL] WARNING: The X server " + forwarder.display +
                                        " refused a second connection of the program's (it takes no more clients, or "
                                        "refused its authorization): should the connection break, nothing can tell "
                                        "whether the server ended or another program closed it\n";
        // Within a limit at the machine's pace, or until the program ended without a window.
        bool playing = false;
        waitPaced(std::chrono::seconds(120), [&] {
            siginfo_t gone{};
            playing = has(readText(folder.path() / "zembra.log"), "[TEST] frame 1\n");
            return playing || (waitid(P_PID, id_t(pid), &gone, WEXITED | WNOHANG | WNOWAIT) == 0 && gone.si_pid == pid);
        }, std::chrono::milliseconds(50));
        bool ended = false;
        if (playing && c == serverEnded) {
            server.stop();
            ended = true;
        } else if (playing) {
            ended = !server.killClientOf(pid, "xdotool").empty();
        }
        const int status = waitForEnd(pid, std::chrono::seconds(120));
        const std::string log = readText(folder.path() / "zembra.log"), said = readText(folder.path() / "terminal.txt");
        ASSERT_TRUE(playing) << log;
        ASSERT_TRUE(ended) << log;
        ASSERT_NE(status, -1) << "still running 120 s after its connection broke\n" << log;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
        EXPECT_EQ(forwarder.rejected(), 1) << "the watching connection alone is refused";
        EXPECT_TRUE(has(log, refusedLine)) << log;
        EXPECT_EQ(lastLineOf(log), "[SDL] FATAL: The connection to the X server " + forwarder.display +
                                       " broke: the server ended, or another program closed the connection (no "
                                       "connection of the program's own could tell which)\n")
            << log;
        EXPECT_EQ(said, "Zembra: lost the connection to the display " + forwarder.display +
                            "\nIts X server ended or could no longer be reached, or a tool or a desktop's force quit "
                            "(xkill) ended the connection; start Zembra again once the display is back. Log: " +
                            fs::canonical(folder.path()).string() + "/zembra.log\n");
        EXPECT_FALSE(fs::exists(folder.path() / "crash_log.txt")) << readText(folder.path() / "crash_log.txt");
    }
}

// A crash while the X server is alive but stopped (a debugger, a GPU reset or a swap storm stops
// it): its silence is no end, so the crash is reported as a crash, and its box comes once the server
// goes on.
TEST(Startup, ACrashWhileTheXServerIsStoppedIsReportedAsACrash) {
    if (!haveTool("Xvfb") || !haveTool("xdotool"))
        SKIP_WITHOUT_TOOL() << "Xvfb or xdotool is missing (scripts/install-deps installs them)";
    FramesOnAServer run;
    const bool running = run.start(false);
    int status = 0;
    bool ended = false;
    if (running) {
        kill(run.server.process, SIGSTOP);
        kill(run.pid, SIGSEGV);
        // The server stays stopped until the program has told what happened (or has ended).
        waitPaced(std::chrono::seconds(120), [&] {
            ended = waitpid(run.pid, &status, WNOHANG) == run.pid;
            return ended || has(run.log(), "CRITICAL: Unhandled exception");
        }, std::chrono::milliseconds(20));
        kill(run.server.process, SIGCONT);
    }
    const std::string box = running && !ended ? windowNamedOn(run.server.display, "Critical Error", run.pid) : "";
    const bool answered = answerBox(run.server.display, box);
    if (!ended)
        status = run.waitForItsEnd();
    run.pid = -1;
    const std::string log = run.log();
    ASSERT_TRUE(running) << log;
    ASSERT_NE(status, -1) << "still running\n" << log;
    expectACrashsEnd(status, run.folder, getpid());
    EXPECT_FALSE(box.empty()) << "no crash box once the server went on\n" << log;
    EXPECT_TRUE(answered);
}

// A crash while a thread of the program holds the window's X connection, as the main thread does
// inside every call of the windowing library's on it: the crash's report, then its box, which needs
// nothing of that connection; the crashed game's window is hidden behind it.
TEST(Startup, ACrashShowsItsBoxWhileTheWindowsConnectionIsHeld) {
    if (!haveTool("Xvfb") || !haveTool("xdotool"))
        SKIP_WITHOUT_TOOL() << "Xvfb or xdotool is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    ScratchFolder folder;
    const pid_t pid = startFramesOn(server.display, folder, "fault-holding-display");
    ASSERT_GT(pid, 0);
    const bool held = waitForLogLine(folder, "[TEST] the window's connection is held\n", std::chrono::seconds(120));
    const std::string box = held ? windowNamedOn(server.display, "Critical Error", pid) : "";
    FramedWindow window;
    const bool hidden = !box.empty() && waitPaced(std::chrono::seconds(30), [&] { return !server.readFramedWindow(pid, &window); },
                                                  std::chrono::milliseconds(100));
    const bool answered = answerBox(server.display, box);
    const int status = waitForEnd(pid, std::chrono::seconds(120));
    const std::string log = readText(folder.path() / "zembra.log");
    ASSERT_TRUE(held) << log;
    ASSERT_NE(status, -1) << "still running\n" << log;
    ASSERT_FALSE(box.empty()) << "no crash box was shown\n" << log;
    EXPECT_TRUE(answered);
    EXPECT_TRUE(hidden) << "the crashed game's window is shown behind the box\n" << window.told;
    expectACrashsEnd(status, folder, 0);
    EXPECT_TRUE(has(readText(folder.path() / "crash_log.txt"), "\n=== UNHANDLED EXCEPTION: "));
}

// A fault on a thread other than the main one, under a window manager, while the game goes on: the
// crash's box withdraws the game's window, which is no framing for the main thread to answer; once
// the crash is being reported nothing moves the window, and the log ends with the crash's line.
TEST(Startup, OnceACrashIsReportedNothingMovesTheWindow) {
    if (!haveTool("Xvfb") || !haveTool("openbox") || !haveTool("xdotool") || !haveTool("xwininfo"))
        SKIP_WITHOUT_TOOL() << "Xvfb, openbox, xdotool or xwininfo is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.startWindowManager());
    ScratchFolder folder;
    const pid_t pid = startFramesOn(server.display, folder, "frames-fault-on-request");
    ASSERT_GT(pid, 0);
    const bool settled = waitForLogLine(folder, "[SDL] The window has settled at ", std::chrono::seconds(120));
    if (settled)
        folder.write("fault.txt", std::string());
    const std::string box = settled ? windowNamedOn(server.display, "Critical Error", pid) : "";
    FramedWindow window;
    const bool withdrawn = !box.empty() && waitPaced(std::chrono::seconds(30), [&] { return !server.readFramedWindow(pid, &window); },
                                                     std::chrono::milliseconds(100));
    // The main thread's answer to a framing comes within a few of its passes.
    const std::string crashLine = "CRITICAL: Unhandled exception 0xC0000005 - stack trace written to crash_log.txt\n";
    const auto linesAfterTheCrash = [&] {
        const std::string log = readText(folder.path() / "zembra.log");
        const size_t at = log.find(crashLine);
        return at == std::string::npos ? std::string() : log.substr(at + crashLine.size());
    };
    waitPaced(std::chrono::seconds(3), [&] { return !linesAfterTheCrash().empty(); }, std::chrono::milliseconds(50));
    const std::string after = linesAfterTheCrash();
    const bool answered = answerBox(server.display, box);
    const int status = waitForEnd(pid, std::chrono::seconds(120));
    const std::string log = readText(folder.path() / "zembra.log");
    ASSERT_TRUE(settled) << log;
    ASSERT_FALSE(box.empty()) << "no crash box was shown\n" << log;
    ASSERT_NE(status, -1) << "still running\n" << log;
    EXPECT_TRUE(withdrawn) << "the crashed game's window is shown behind the box\n" << window.told;
    EXPECT_TRUE(answered);
    EXPECT_EQ(after, "") << "logged once the crash was reported\n" << log;
    EXPECT_EQ(lastLineOf(log), crashLine) << log;
    expectACrashsEnd(status, folder, 0);
}

// Where no copy of the program can be started to show a crash's box, the log says that no box was
// shown, and why; the crash ends as any: where no new process may be made (fork refused, as at the
// process limit, which root passes), and where the program was started through the dynamic loader
// (which /proc/self/exe then names, and which takes the box's arguments for its own).
TEST(Startup, ACrashWhoseBoxCannotBeShownSaysSo) {
    const char* loader = "/lib64/ld-linux-x86-64.so.2";
    if (!haveTool("Xvfb") || !fs::exists(loader))
        SKIP_WITHOUT_TOOL() << "Xvfb (scripts/install-deps installs it) or the dynamic loader " << loader << " is missing";
    const struct {
        const char* starter;
        const char* told; // the start of the log's last line
        const char* more; // in that line after it
    } cases[] = {
        {WITHOUT_NEW_PROCESSES,
         "[SDL] No crash box is shown: a copy of the program to show it could not be started (fork: Resource temporarily "
         "unavailable)\n",
         ""},
        {loader, "[SDL] No crash box is shown: the program started again to show it did not show it (/proc/self/exe, /",
         ", ended with exit code "},
    };
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.starter);
        ScratchFolder folder;
        const pid_t pid = startFramesOn(server.display, folder, "frames", {}, c.starter);
        ASSERT_GT(pid, 0);
        const bool running = waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(120));
        if (running)
            kill(pid, SIGSEGV);
        const int status = waitForEnd(pid, std::chrono::seconds(120));
        const std::string log = readText(folder.path() / "zembra.log");
        ASSERT_TRUE(running) << log << readText(folder.path() / "terminal.txt");
        ASSERT_NE(status, -1) << "still running\n" << log;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status << "\n" << log;
        EXPECT_EQ(lastLineOf(log).rfind(c.told, 0), 0u) << log;
        EXPECT_TRUE(has(lastLineOf(log), c.more)) << log;
    }
}

// The error box ended by another program: its window destroyed (xdotool windowclose), or its
// connection closed by the server at another program's word (xkill, xdotool windowkill) while the
// server runs on. The log says which, not that the box lost its display; no second box. So too for
// a crash's box, which a new copy of the program shows.
TEST(Startup, AnErrorBoxEndedByAnotherProgramIsToldSo) {
    if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xkill") || !haveTool("xwininfo"))
        SKIP_WITHOUT_TOOL() << "Xvfb, xdotool, xkill or xwininfo is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    const struct {
        const char* tool; // run with the box's window
        const char* told;
    } cases[] = {{"xdotool windowclose", "its window was destroyed by another program"},
                 {"xkill -id", "its connection to the display was closed by another program"},
                 {"xdotool windowkill", "its connection to the display was closed by another program"}};
    enum Box { fatalEnds, fatalEndsWithZenity, crashs };
    for (const Box kind : {fatalEnds, fatalEndsWithZenity, crashs}) {
        for (const auto& c : cases) {
            const Zenity zenity(kind == fatalEndsWithZenity);
            SCOPED_TRACE(std::string(c.tool) + ", " + (kind == crashs ? "a crash's box" : zenity.name()));
            ScratchFolder folder;
            const pid_t pid = kind == crashs ? startFramesOn(server.display, folder)
                                             : startForErrorBox(server.display, folder, zenity, false);
            ASSERT_GT(pid, 0);
            if (kind == crashs && waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(120)))
                kill(pid, SIGSEGV);
            const std::string box = windowNamedOn(server.display, kind == crashs ? "Critical Error" : "Orvane: Newlume", pid);
            const bool done = !box.empty() && runCommand("DISPLAY=" + server.display + " " + c.tool + " " + box + " >/dev/null 2>&1") == 0;
            const int status = waitForEnd(pid, std::chrono::seconds(120));
            const std::string log = readText(folder.path() / "zembra.log");
            ASSERT_FALSE(box.empty()) << "no error box was shown\n" << log;
            ASSERT_TRUE(done);
            ASSERT_NE(status, -1) << "still running\n" << log;
            if (kind == crashs) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status << "\n" << log;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << log;
            }
            EXPECT_EQ(lastLineOf(log), "[SDL] The error box went before it was closed: " + std::string(c.told) +
                                           "; no second box is shown\n")
                << log;
            EXPECT_EQ(zenity.calls(), "") << "a second box";
        }
    }
}

// A close request during play (the frame's close button, Alt+F4) ends the game as the menu's Quit
// and the stop signals do: its quit steps, exit code 0, and the log says how it ended.
TEST(Startup, ClosingTheWindowDuringPlayLogsHowTheProgramEnded) {
    if (!haveTool("Xvfb") || !haveTool("openbox") || !haveTool("xdotool") || !haveTool("python3"))
        SKIP_WITHOUT_TOOL() << "Xvfb, openbox, xdotool or python3 is missing (scripts/install-deps installs them)";
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "Alt+F4 to the window manager" : "the close request sent as a window manager sends it");
        FramesOnAServer run;
        const bool running = run.start(managed);
        FramedWindow window;
        const bool shown = running && waitPaced(
                                          std::chrono::seconds(60), [&] { return run.server.readFramedWindow(run.pid, &window); },
                                          std::chrono::milliseconds(100));
        const std::string on = "DISPLAY=" + run.server.display + " ";
        const std::string request = on + (managed ? "xdotool windowactivate --sync " + window.id + " key alt+F4"
                                                  : "python3 " + shellQuoted(sourceDir() + "/tests/e2e/xvfbCloseWindow.py") + " " + window.id);
        const auto closing = [&] { return has(run.log(), "\n[SDL] The window was asked to close"); };
        // A manager may pass over a key pressed while it still settles the new window's focus (seen
        // once on a loaded machine): the player presses Alt+F4 again. The request sent as a manager
        // sends it is sent once, so the program's side is held to every request it is given.
        bool asked = false;
        for (int tries = managed ? 3 : 1; shown && tries > 0; --tries) {
            asked = runCommand(request) == 0 || asked;
            if (waitPaced(std::chrono::seconds(10), closing, std::chrono::milliseconds(100)))
                break;
        }
        const int status = run.waitForItsEnd();
        const std::string log = run.log();
        ASSERT_TRUE(running) << log;
        ASSERT_TRUE(asked) << window.told;
        ASSERT_NE(status, -1) << "still running 120 s after the close request\n" << log;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
        EXPECT_EQ(WEXITSTATUS(status), 0) << log;
        EXPECT_TRUE(has(log, "\n[SDL] The window was asked to close: ending the program\n")) << log;
        EXPECT_EQ(lastLineOf(log), "[SDL] Quit: exit code 0\n") << log;
    }
}

// With a window manager, the window is placed with its frame round it: the manager puts the frame's
// corner where the window is asked to be, so a window fitted without its frame would have its foot
// under the display's edge. So at start, and again when the frame is told only later (a manager
// started after the program), and each time the window comes back from full screen (F11, and
// Alt+Enter), where the window system may still tell the display's height: every row of the picture
// and of the frame is on the display, on the displays of a small laptop and of a 1280 x 800 screen.
// The window starts in the middle at the shape it keeps, and comes back from full screen to that
// place whatever the key. Full screen covers the display, also where no window manager would answer
// the request. A manager that moves the window right after the program placed it, its foot now under
// the display's edge, has it fitted again from there; a move the player makes once the window has
// settled is the player's, and kept. The window system's tools are the judges.
enum class Manager { AtStart, Late, Missing };
struct DisplayCase {
    int width, height;
    Manager manager; // Late: the window manager starts once the program draws its frames
};

class WindowOnTheDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(WindowOnTheDisplay, TheWholeWindowWithItsFrameIsOnTheDisplay) {
    if (!haveTool("Xvfb") || !haveTool("openbox") || !haveTool("xdotool") || !haveTool("xwininfo") || !haveTool("xprop"))
        SKIP_WITHOUT_TOOL() << "Xvfb, openbox, xdotool, xwininfo or xprop is missing (scripts/install-deps installs them)";
    {
        const DisplayCase& c = GetParam();
        VirtualDisplay server;
        ASSERT_TRUE(server.start(c.width, c.height));
        if (c.manager == Manager::AtStart) {
            ASSERT_TRUE(server.startWindowManager());
        }
        ScratchFolder folder;
        const pid_t pid = startFramesOn(server.display, folder);
        ASSERT_GT(pid, 0);
        // Its manager puts it back 5 px right and down, as icewm at 192 dpi does.
        EXPECT_FALSE(server.moveOnceShown(pid, c.manager == Manager::AtStart, 5, 5, std::chrono::seconds(120)).id.empty());
        const bool running = waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(120));
        // The program tells when its window has settled after the last line `from` (the log's start
        // for none): judged from then on, however slow its passes.
        auto waitUntilSettledAfter = [&](const char* from) {
            const bool settled = waitPaced(
                std::chrono::seconds(120),
                [&] {
                    const std::string log = readText(folder.path() / "zembra.log");
                    const size_t at = *from ? log.rfind(from) : 0;
                    return at != std::string::npos && log.find("[SDL] The window has settled at ", at) != std::string::npos;
                },
                std::chrono::milliseconds(100));
            EXPECT_TRUE(settled) << readText(folder.path() / "zembra.log");
        };
        // The window once the manager and the program have done with it, whole on the display, and as
        // large as the display lets it be: the framed window fills its height, in the middle.
        auto expectWholeOnTheDisplay = [&](const char* when, const char* from) {
            SCOPED_TRACE(when);
            waitUntilSettledAfter(from);
            const FramedWindow window = server.settledFramedWindow(pid, std::chrono::seconds(60));
            if (c.manager != Manager::Missing) {
                EXPECT_GT(window.top, 0) << "the manager puts a title bar on the window\n" << window.told;
            }
            EXPECT_TRUE(window.isOnScreen(c.width, c.height)) << window.told;
            EXPECT_EQ(window.top + window.height + window.bottom, c.height) << window.told;
            const int leftGap = window.x - window.left, rightGap = c.width - (window.x + window.width + window.right);
            EXPECT_LE(std::abs(leftGap - rightGap), 1)
                << "the framed window in the middle\n" << window.told << readText(folder.path() / "zembra.log");
            return window;
        };
        if (running && c.manager == Manager::Late) {
            ASSERT_TRUE(server.startWindowManager());
            // Fitted again once the frame is told, which the log says as at start.
            EXPECT_TRUE(waitForLogLine(folder, " with its frame (", std::chrono::seconds(120)))
                << readText(folder.path() / "zembra.log");
        }
        const FramedWindow atStart =
            running ? expectWholeOnTheDisplay("at start", c.manager == Manager::Late ? " with its frame (" : "") : FramedWindow{};
        const std::string on = "DISPLAY=" + server.display + " ";
        int switches = 0;
        for (const char* key : {"F11", "alt+Return"}) {
            if (!running)
                break;
            for (const char* mode : {"on", "off"}) {
                SCOPED_TRACE(std::string(key) + " " + mode);
                FramedWindow window;
                server.readFramedWindow(pid, &window);
                EXPECT_EQ(runCommand(on + "xdotool key --window " + window.id + " " + key), 0);
                EXPECT_TRUE(waitForLogLine(folder, std::string("[SDL] Full screen ") + mode + ": ", std::chrono::seconds(120),
                                           switches / 2 + 1))
                    << readText(folder.path() / "zembra.log");
                if (switches++ % 2 == 0) {
                    const FramedWindow full = server.settledFramedWindow(pid, std::chrono::seconds(60));
                    EXPECT_TRUE(full.x == 0 && full.y == 0 && full.width == c.width && full.height == c.height)
                        << "full screen covers the display\n" << full.told << readText(folder.path() / "zembra.log");
                }
            }
            const FramedWindow back = expectWholeOnTheDisplay((std::string(key) + " twice").c_str(), "[SDL] Full screen off: ");
            EXPECT_TRUE(back.sameAs(atStart)) << "back where it started\n" << atStart.told << back.told;
        }
        if (running) {
            // Once it has settled after its last placement, the player drags it half off the display:
            // it stays there.
            waitUntilSettledAfter("[SDL] Full screen off: ");
            FramedWindow window;
            server.readFramedWindow(pid, &window);
            const int y = c.height - window.height / 2;
            EXPECT_TRUE(server.moveFrameTo(window, window.x - window.left, y));
            const FramedWindow dragged = server.settledFramedWindow(pid, std::chrono::seconds(60));
            EXPECT_EQ(dragged.y - dragged.top, y) << "where the player put it\n" << dragged.told << readText(folder.path() / "zembra.log");
            EXPECT_FALSE(dragged.isOnScreen(c.width, c.height)) << dragged.told;
        }
        kill(pid, SIGTERM);
        const int status = waitForEnd(pid, std::chrono::seconds(20));
        const std::string log = readText(folder.path() / "zembra.log");
        ASSERT_TRUE(running) << log;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status << "\n" << log;
    }
}

// Each display a CTest test of its own: a play of the program each, run side by side.
INSTANTIATE_TEST_SUITE_P(EachDisplay, WindowOnTheDisplay,
                         testing::Values(DisplayCase{1280, 800, Manager::AtStart}, DisplayCase{1366, 768, Manager::AtStart},
                                         DisplayCase{1280, 800, Manager::Late}, DisplayCase{1366, 768, Manager::Late},
                                         DisplayCase{1280, 800, Manager::Missing}),
                         [](const testing::TestParamInfo<DisplayCase>& info) {
                             const Manager m = info.param.manager;
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    (m == Manager::Late ? "ManagerLate" : m == Manager::Missing ? "NoManager" : "");
                         });

// A window manager of the plainest kind, on a thread of its own with its own connection: it takes
// the screen's structure requests and grants them, and says nothing of what it does (no frames, no
// full screen), as managers before the desktop conventions. With `fullScreen` it does full screen as
// the conventions ask (_NET_WM_STATE, said in _NET_SUPPORTED): the window covers the screen, a
// request to move or size it meanwhile is not granted, and back out of it it takes the place and
// size it had. Its switches can be held back, as a busy manager's are: it then waits at the next
// one, and what came after it waits behind, in its order.
struct PlainWindowManager {
    std::atomic<bool> stopping{false};
    std::atomic<int> ready{0};               // 1 managing, -1 could not
    std::atomic<int> switchesToCarryOut{-1}; // the full-screen switches it carries out before it waits (-1: all)
    std::thread thread;

    explicit PlainWindowManager(const std::string& display, bool fullScreen = false) {
        thread = std::thread([this, display, fullScreen] {
            Display* connection = XOpenDisplay(display.c_str());
            if (!connection) {
                ready = -1;
                return;
            }
            const ::Window root = DefaultRootWindow(connection);
            const Atom state = XInternAtom(connection, "_NET_WM_STATE", False);
            const Atom full = XInternAtom(connection, "_NET_WM_STATE_FULLSCREEN", False);
            if (fullScreen) {
                const Atom supported[] = {state, full};
                XChangeProperty(connection, root, XInternAtom(connection, "_NET_SUPPORTED", False), XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(supported), 2);
            }
            XSelectInput(connection, root, SubstructureRedirectMask | SubstructureNotifyMask);
            XSync(connection, False);
            ready = 1;
            std::map<::Window, XRectangle> inAWindow; // the full-screen windows, and where they were
            XEvent event;
            bool switchWaits = false; // `event` is a switch not carried out yet
            while (!stopping) {
                if (!switchWaits) {
                    pollfd wait{ConnectionNumber(connection), POLLIN, 0};
                    if (!XPending(connection) && poll(&wait, 1, 50) <= 0)
                        continue;
                    XNextEvent(connection, &event);
                    const long* asked = event.xclient.data.l;
                    switchWaits = fullScreen && event.type == ClientMessage && event.xclient.message_type == state &&
                                  (Atom(asked[1]) == full || Atom(asked[2]) == full);
                }
                if (switchWaits) {
                    int left = switchesToCarryOut;
                    if (left == 0 || (left > 0 && !switchesToCarryOut.compare_exchange_strong(left, left - 1))) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        continue;
                    }
                    switchWaits = false;
                    const ::Window window = event.xclient.window;
                    const long action = event.xclient.data.l[0]; // 0 remove, 1 add, 2 toggle
                    const bool isFull = inAWindow.count(window) != 0, wanted = action == 2 ? !isFull : action == 1;
                    if (wanted && !isFull) {
                        ::Window parent;
                        int x = 0, y = 0;
                        unsigned width = 0, height = 0, border = 0, depth = 0;
                        XGetGeometry(connection, window, &parent, &x, &y, &width, &height, &border, &depth);
                        inAWindow[window] = {short(x), short(y), (unsigned short)width, (unsigned short)height};
                        XMoveResizeWindow(connection, window, 0, 0, unsigned(DisplayWidth(connection, DefaultScreen(connection))),
                                          unsigned(DisplayHeight(connection, DefaultScreen(connection))));
                        XChangeProperty(connection, window, state, XA_ATOM, 32, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(&full), 1);
                    } else if (!wanted && isFull) {
                        const XRectangle was = inAWindow[window];
                        inAWindow.erase(window);
                        XMoveResizeWindow(connection, window, was.x, was.y, was.width, was.height);
                        XChangeProperty(connection, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
                    }
                } else if (event.type == MapRequest) {
                    XMapWindow(connection, event.xmaprequest.window);
                } else if (event.type == ConfigureRequest && inAWindow.count(event.xconfigurerequest.window) == 0) {
                    const XConfigureRequestEvent& asked = event.xconfigurerequest;
                    XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above, asked.detail};
                    XConfigureWindow(connection, asked.window, unsigned(asked.value_mask), &changes);
                }
                XFlush(connection);
            }
            XCloseDisplay(connection);
        });
        while (ready == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~PlainWindowManager() {
        stopping = true;
        thread.join();
    }
};

// Under a window manager that does no full screen, the switch is refused in the program's words: the
// window stays as it was, and so does its state (the next switch asks for full screen again).
TEST(Startup, UnderAManagerWithoutFullScreenTheSwitchIsRefusedInTrueWords) {
    if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xwininfo") || !haveTool("xprop"))
        SKIP_WITHOUT_TOOL() << "Xvfb, xdotool, xwininfo or xprop is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start(1280, 800));
    PlainWindowManager manager(server.display);
    ASSERT_EQ(manager.ready, 1);
    ScratchFolder folder;
    const pid_t pid = startFramesOn(server.display, folder);
    ASSERT_GT(pid, 0);
    const bool running = waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(120));
    const FramedWindow before = server.settledFramedWindow(pid, std::chrono::seconds(60));
    const std::string refused = "[SDL] Full screen on refused: the window manager does not do full screen; the window "
                                "stays as it was\n";
    for (int press = 1; running && press <= 2; ++press) {
        SCOPED_TRACE("F11, time " + std::to_string(press));
        EXPECT_EQ(runCommand("DISPLAY=" + server.display + " xdotool key --window " + before.id + " F11"), 0);
        EXPECT_TRUE(waitForLogLine(folder, "[SDL] Full screen o", std::chrono::seconds(120), press));
        const std::string log = readText(folder.path() / "zembra.log");
        int refusals = 0;
        for (size_t at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1))
            ++refusals;
        EXPECT_EQ(refusals, press) << log;
        EXPECT_FALSE(has(log, "[SDL] Full screen on: ")) << log;
        const FramedWindow after = server.settledFramedWindow(pid, std::chrono::seconds(60));
        EXPECT_TRUE(after.sameAs(before)) << before.told << after.told;
    }
    kill(pid, SIGTERM);
    const int status = waitForEnd(pid, std::chrono::seconds(20));
    const std::string log = readText(folder.path() / "zembra.log");
    ASSERT_TRUE(running) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status << "\n" << log;
}

// F11 pressed faster than the window manager switches: each press waits at the manager behind the
// ones before it. Whether the manager had carried out none of them, the switch to full screen, or
// the switch back too while the keys came: once it has carried them all out, the window is back in
// a window at the shape and the place the player gave it, exactly; and so again after two slow
// presses. The window system's tools are the judges.
TEST(Startup, FullScreenSwitchesFasterThanTheManagerComeBackToTheWindowsShapeAndPlace) {
    if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xwininfo") || !haveTool("xprop"))
        SKIP_WITHOUT_TOOL() << "Xvfb, xdotool, xwininfo or xprop is missing (scripts/install-deps installs them)";
    const int screenWidth = 1366, screenHeight = 768;
    VirtualDisplay server;
    ASSERT_TRUE(server.start(screenWidth, screenHeight));
    PlainWindowManager manager(server.display, true);
    ASSERT_EQ(manager.ready, 1);
    ScratchFolder folder;
    const pid_t pid = startFramesOn(server.display, folder);
    ASSERT_GT(pid, 0);
    const bool running = waitForLogLine(folder, "[SDL] The window has settled at ", std::chrono::seconds(120));
    const auto log = [&] { return readText(folder.path() / "zembra.log"); };
    // Settled, the player moves it halfway to the left edge.
    FramedWindow placed;
    if (running) {
        const FramedWindow atStart = server.settledFramedWindow(pid, std::chrono::seconds(60));
        EXPECT_TRUE(server.moveFrameTo(atStart, atStart.x / 2, atStart.y));
        placed = server.settledFramedWindow(pid, std::chrono::seconds(60));
        EXPECT_TRUE(placed.x == atStart.x / 2 && placed.width == atStart.width && placed.height == atStart.height)
            << atStart.told << placed.told << log();
    }
    int presses = 0;
    const auto pressF11 = [&] {
        const char* mode = presses % 2 == 0 ? "on" : "off";
        EXPECT_EQ(runCommand("DISPLAY=" + server.display + " xdotool key --window " + placed.id + " F11"), 0);
        EXPECT_TRUE(waitForLogLine(folder, std::string("[SDL] Full screen ") + mode + ": ", std::chrono::seconds(120),
                                   presses / 2 + 1))
            << mode << "\n" << log();
        ++presses;
    };
    // Waits until the window is as the switches carried out so far leave it: full screen after an odd
    // number, else where the player put it.
    const auto waitForTheSwitches = [&](int carriedOut) {
        FramedWindow window;
        const bool full = carriedOut % 2 == 1;
        EXPECT_TRUE(waitPaced(
            std::chrono::seconds(60),
            [&] {
                return server.readFramedWindow(pid, &window) &&
                       (full ? window.x == 0 && window.y == 0 && window.width == screenWidth && window.height == screenHeight
                             : window.sameAs(placed));
            },
            std::chrono::milliseconds(50)))
            << (full ? "full screen\n" : "back in a window\n") << window.told << log();
    };
    const struct {
        const char* what;
        int carriedOutFirst; // presses the manager carries out before it is held
        int held;            // presses while it is held
        int carriedOutAmid;  // of these, carried out before the last one is pressed
    } bursts[] = {
        {"the switch back carried out while the keys came", 1, 3, 1},
        {"the switch to full screen carried out", 1, 5, 0},
        {"none carried out", 0, 6, 0},
    };
    for (const auto& burst : bursts) {
        if (!running)
            break;
        SCOPED_TRACE(burst.what);
        for (int press = 1; press <= burst.carriedOutFirst; ++press) {
            pressF11();
            waitForTheSwitches(press);
        }
        manager.switchesToCarryOut = 0;
        for (int press = 1; press <= burst.held; ++press) {
            if (press == burst.held && burst.carriedOutAmid > 0) {
                manager.switchesToCarryOut = burst.carriedOutAmid;
                waitForTheSwitches(burst.carriedOutFirst + burst.carriedOutAmid);
            }
            pressF11();
        }
        manager.switchesToCarryOut = -1;
        const FramedWindow back = server.settledFramedWindow(pid, std::chrono::seconds(60));
        EXPECT_TRUE(back.sameAs(placed)) << "where the player put it\n" << placed.told << back.told << log();
    }
    for (int press = 1; running && press <= 2; ++press) {
        SCOPED_TRACE("slow, time " + std::to_string(press));
        pressF11();
        waitForTheSwitches(press);
    }
    kill(pid, SIGTERM);
    const int status = waitForEnd(pid, std::chrono::seconds(20));
    ASSERT_TRUE(running) << log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status << "\n" << log();
}

TEST(Startup, ClosingTheWindowQuitsAndTheFirstPassPumpsNoEvents) {
    // The quit event waits in the queue from the first frame on: the first pass of the loop leaves
    // it there, so the game thread gets exactly one more frame before the second pass quits.
    ScratchFolder folder;
    ProbeRun run = runProbe(folder, "quit");
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(has(run.log, "[TEST] frame 1\n")) << run.log;
    EXPECT_FALSE(has(run.log, "[TEST] frame 2\n"));
    EXPECT_FALSE(has(run.log, "The game thread ended"));
}

// Each fatal end says on the terminal, in two plain lines, what went wrong and what to do; the log
// holds the same facts in its own lines.
TEST(Startup, FatalEndsTellTheTerminalWhy) {
    struct Case {
        const char* name;
        const char* marker;
        std::string arguments; // "@" stands for the scratch folder
        std::string environment;
        bool damagedArchive;
        std::string terminalReason; // "@" stands for the scratch folder
        std::string terminalAdvice;
        std::vector<std::string> logLines;
    };
    const std::string giveData = "Give Zembra the folder that holds the game's files with --data, or start it in "
                                 "that folder (a CD image with its cue sheet works for Orvane only). Log: @/zembra.log\n";
    // An X server that does not answer: the error box cannot be shown either, and the log says so.
    std::string noServer = ":" + std::to_string(60000 + getpid() % 5000);
    while (fs::exists("/tmp/.X11-unix/X" + noServer.substr(1)))
        noServer = ":" + std::to_string(std::stoi(noServer.substr(1)) + 1);
    // Neither the windowing library's box nor zenity could show it: zenity is not asked.
    const Zenity zenity(true), noZenity(false);
    const std::string noBox = "[SDL] The error box could not be shown: no display server answered (no X server at " +
                              noServer + ")\n";
    // An X server that refuses the program's authorization (its cookie is not the server's).
    ScratchFolder keys;
    XForwarder refusing;
    ASSERT_TRUE(refusing.start(noServer, keys.file("authority"), true));
    const std::string refused = "the X server at " + refusing.display + " refused the connection (it did not take the "
                                "program's authorization, see XAUTHORITY, or it takes no more clients)";
    const Case cases[] = {
        {"no game",
         nullptr,
         "--data @",
         "",
         false,
         "Zembra: no game found in @ (none of the five games' files is there)\n",
         giveData,
         {"[MAIN] FATAL: Game detection failed...\n", "[FILE] Error: no game was found in the data folder\n"}},
        {"missing folder",
         nullptr,
         "--data @/nowhere",
         "",
         false,
         "Zembra: the data folder given with --data does not exist: @/nowhere\n",
         giveData,
         {"[MAIN] Data folder not found: @/nowhere\n", "[FILE] Error: no game was found in the data folder\n"}},
        {"a file as folder",
         nullptr,
         "--data @/game.cue",
         "",
         false,
         "Zembra: the data folder given with --data is not a folder: @/game.cue\n",
         giveData,
         {"[MAIN] Data folder not found: @/game.cue\n", "[FILE] Error: no game was found in the data folder\n"}},
        {"damaged archive",
         "PERE.PAK",
         "--data @",
         "",
         true,
         "Zembra: a file of the game is missing or damaged: OBR_RESS (data in @)\n",
         "Copy the game's files again, from its disc or its store installation, into that folder. Log: @/zembra.log\n",
         {"[FILE] Error: OBR_RESS\n"}},
        {"no window",
         "PERE.PAK",
         "--data @",
         "SDL_VIDEODRIVER=dummy",
         false,
         "Zembra: Couldn't create the window: ", // then the windowing library's words
         "Zembra needs a display with OpenGL 3.3: start it in a desktop session, or with SDL_VIDEODRIVER=offscreen "
         "to run without a display. Log: @/zembra.log\n",
         {"[SDL] FATAL: Couldn't create the window: "}},
        // No display server and no request for the offscreen driver, which the windowing library
        // would otherwise fall back on without a word.
        {"no display",
         "PERE.PAK",
         "--data @",
         "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR",
         false,
         "Zembra: Couldn't create the window: ",
         "Zembra needs a display with OpenGL 3.3: start it in a desktop session, or with SDL_VIDEODRIVER=offscreen "
         "to run without a display. Log: @/zembra.log\n",
         {"[SDL] FATAL: Couldn't create the window: "}},
        // DISPLAY names no server, and no driver was asked for: the windowing library falls back on its
        // offscreen driver, and the log says that no box was shown either.
        {"no server at DISPLAY",
         "PERE.PAK",
         "--data @",
         "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=" + noServer + " " + noZenity.pathForShell(),
         false,
         "Zembra: Couldn't create the window: no display was found",
         "Zembra needs a display with OpenGL 3.3: start it in a desktop session, or with SDL_VIDEODRIVER=offscreen "
         "to run without a display. Log: @/zembra.log\n",
         {"[SDL] FATAL: Couldn't create the window: no display was found", noBox}},
        {"an X server that refuses the program",
         "PERE.PAK",
         "--data @",
         "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=" + refusing.display +
             " XAUTHORITY=" + shellQuoted(keys.file("authority")) + " " + noZenity.pathForShell(),
         false,
         "Zembra: Couldn't create the window: " + refused + "\n",
         "Zembra needs a display with OpenGL 3.3: start it in a desktop session, or with SDL_VIDEODRIVER=offscreen "
         "to run without a display. Log: @/zembra.log\n",
         {"[SDL] FATAL: Couldn't create the window: " + refused + "\n",
          "[SDL] The error box could not be shown: no display server answered (" + refused + ")\n"}},
        {"no box, zenity on the PATH",
         "PERE.PAK",
         "--data @",
         "env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 DISPLAY=" + noServer + " " + zenity.pathForShell(),
         false,
         "Zembra: Couldn't create the window: ",
         "Zembra needs a display with OpenGL 3.3: start it in a desktop session, or with SDL_VIDEODRIVER=offscreen "
         "to run without a display. Log: @/zembra.log\n",
         {"[SDL] FATAL: Couldn't create the window: ", noBox}},
        {"no box, no zenity",
         "PERE.PAK",
         "--data @",
         "env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 DISPLAY=" + noServer + " " + noZenity.pathForShell(),
         false,
         "Zembra: Couldn't create the window: ",
         "Zembra needs a display with OpenGL 3.3: start it in a desktop session, or with SDL_VIDEODRIVER=offscreen "
         "to run without a display. Log: @/zembra.log\n",
         {"[SDL] FATAL: Couldn't create the window: ", noBox}},
    };
    auto fill = [](std::string text, const std::string& folder) {
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size()))
            text.replace(at, 1, folder);
        return text;
    };
    for (const Case& c : cases) {
        for (bool terminal : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (terminal ? " (terminal)" : " (pipe)"));
            ScratchFolder folder;
            const std::string at = fs::canonical(folder.path()).string();
            folder.write("game.cue", "FILE \"game.bin\" BINARY\n");
            ProbeOptions options;
            options.marker = c.marker;
            options.arguments = fill(c.arguments, shellQuoted(at));
            options.environment = c.environment;
            options.terminal = terminal;
            if (c.damagedArchive) {
                writeStartOfGameFiles(folder);
                folder.write("OBR_RESS.PAK", std::vector<uint8_t>{0xff, 0xff, 0xff, 0x7f, 1, 2, 3});
                options.marker = nullptr;
                folder.write(c.marker, std::string());
            }
            ProbeRun run = runProbe(folder, "return", options);
            ASSERT_TRUE(run.exited());
            EXPECT_EQ(run.exitCode(), 1);
            // A terminal ends its lines with a carriage return too.
            std::string said = run.terminal;
            for (size_t cr = said.find('\r'); cr != std::string::npos; cr = said.find('\r'))
                said.erase(cr, 1);
            const std::string reason = fill(c.terminalReason, at);
            const std::string advice = fill(c.terminalAdvice, at);
            ASSERT_EQ(said.rfind(reason, 0), 0u) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
            ASSERT_GE(said.size(), advice.size());
            EXPECT_EQ(said.substr(said.size() - advice.size()), advice) << said;
            for (const std::string& line : c.logLines)
                EXPECT_TRUE(has(run.log, fill(line, at))) << run.log;
            EXPECT_FALSE(run.hasCrashLog);
            EXPECT_EQ(zenity.calls(), "");
        }
    }
}

TEST(CrashLog, AFaultOnTheGameThreadIsReportedUnderItsName) {
    ScratchFolder folder;
    ProbeRun run = runProbe(folder, "fault");
    ASSERT_TRUE(run.exited()) << run.log;
    EXPECT_EQ(run.exitCode(), 255);
    EXPECT_TRUE(has(run.crashLog, "\n=== KorvMainThread EXCEPTION: ")) << run.crashLog;
    EXPECT_TRUE(has(run.crashLog, "Exception Code: 0xC0000005\n"));
    EXPECT_TRUE(has(run.crashLog, "Type: ACCESS VIOLATION\n  Write at address 0x0000000000000010\n"));
    EXPECT_TRUE(has(run.crashLog, "\nStack Trace:\n  [0] 0x"));
    // The first frame is the faulting function, named.
    size_t frame0 = run.crashLog.find("  [0] 0x");
    ASSERT_NE(frame0, std::string::npos);
    std::string firstFrame = run.crashLog.substr(frame0, run.crashLog.find('\n', frame0) - frame0);
    EXPECT_TRUE(has(firstFrame, " - crashOnPurpose+0x")) << firstFrame;
    EXPECT_TRUE(has(run.crashLog, "Events leading up to this error: see zembra.log\n=== End of Exception Report ===\n\n"));
    EXPECT_FALSE(has(run.crashLog, "UNHANDLED"));
    EXPECT_FALSE(has(run.crashLog, "  [20] "));
    EXPECT_TRUE(has(run.log, "ERROR: Access violation in KorvMainThread - full stack trace written to crash_log.txt\n"));
    EXPECT_TRUE(has(run.log, "[SDL] CRITICAL: Exception caught at KorvMainThread top level - thread ending\n"));
    EXPECT_FALSE(has(run.log, "still running after the fault"));
    // The crash log is made by the fault: its start lines, then the report.
    EXPECT_EQ(run.crashLog.rfind("=== Application Started - Exception Handler Active ===\n"
                                 "Continue on heap corruption: NO\n"
                                 "Signal handlers: REGISTERED\n\n\n=== KorvMainThread EXCEPTION: ",
                                 0),
              0u)
        << run.crashLog;
    const std::string at = fs::canonical(folder.path()).string();
    EXPECT_EQ(run.terminal, "Zembra: crashed (ACCESS VIOLATION in KorvMainThread).\nThe report is " + at +
                                "/crash_log.txt, the events before it are in " + at +
                                "/zembra.log: please send them with a bug report.\n");
}

// A crash report says what happened: the address that a fault accessed where the system tells it;
// for a signal that another process sent (kill, tgkill, sigqueue), that process and no address; for a
// signal the program raised itself (abort), that; for a protection fault, whose address the system
// does not tell, no address.
TEST(CrashLog, TheReportTellsWhoSentASignalAndNoAddressThatWasNotAccessed) {
    enum Send { none, withKill, withTgkill, withSigqueue };
    const struct {
        const char* name;
        const char* mode;
        Send send;
        int signal;
        const char* kindLines; // after "Type: "; "@" stands for this test's process and user
        const char* terminal;  // what the terminal is told first
    } cases[] = {
        {"kill", "frames", withKill, SIGSEGV, "ACCESS VIOLATION\n  Sent by process @, not raised by a fault\n\n",
         "Zembra: crashed (ACCESS VIOLATION sent by process "},
        {"tgkill to the main thread", "frames", withTgkill, SIGSEGV,
         "ACCESS VIOLATION\n  Sent by process @, not raised by a fault\n\n", "Zembra: crashed (ACCESS VIOLATION sent by process "},
        {"sigqueue", "frames", withSigqueue, SIGBUS, "ACCESS VIOLATION\n  Sent by process @, not raised by a fault\n\n",
         "Zembra: crashed (ACCESS VIOLATION sent by process "},
        {"abort", "abort", none, SIGABRT, "ABORT (a failed check or a corrupted heap)\n  Raised by the program itself\n\n",
         "Zembra: crashed (ABORT (a failed check or a corrupted heap)).\n"},
        {"a protection fault", "fault-wild", none, 0, "ACCESS VIOLATION\n\n",
         "Zembra: crashed (ACCESS VIOLATION in KorvMainThread).\n"},
    };
    const std::string me = std::to_string(getpid()) + " (user " + std::to_string(getuid()) + ")";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const pid_t pid = startWithGameFiles(folder, c.mode);
        ASSERT_GT(pid, 0);
        const bool running = c.send == none || waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(120));
        if (running && c.send == withKill)
            kill(pid, c.signal);
        else if (running && c.send == withTgkill)
            syscall(SYS_tgkill, pid, pid, c.signal);
        else if (running && c.send == withSigqueue)
            sigqueue(pid, c.signal, sigval{});
        const int status = waitForEnd(pid, std::chrono::seconds(120));
        const std::string crashLog = readText(folder.path() / "crash_log.txt"), said = readText(folder.path() / "terminal.txt");
        ASSERT_TRUE(running) << readText(folder.path() / "zembra.log");
        ASSERT_NE(status, -1) << "still running\n" << readText(folder.path() / "zembra.log");
        if (c.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
        std::string kindLines = c.kindLines;
        if (const size_t at = kindLines.find('@'); at != std::string::npos)
            kindLines.replace(at, 1, me);
        EXPECT_TRUE(has(crashLog, "\nType: " + kindLines + "Stack Trace:\n")) << crashLog;
        EXPECT_FALSE(has(crashLog, " at address ")) << crashLog;
        EXPECT_EQ(said.rfind(c.terminal, 0), 0u) << said;
        if (c.send != none) {
            EXPECT_TRUE(has(said, "Zembra: crashed (ACCESS VIOLATION sent by process " + std::to_string(getpid()) + ").\n")) << said;
        }
    }
}

TEST(Startup, AWindowThatCannotBeMadeIsFatal) {
    ScratchFolder folder; // the dummy video driver has no OpenGL
    ProbeOptions options;
    options.environment = "SDL_VIDEODRIVER=dummy";
    ProbeRun run = runProbe(folder, "return", options);
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(has(run.log, "[SDL] FATAL: Couldn't create the window: ")) << run.log;
    EXPECT_FALSE(has(run.log, "[MAIN] Pimbleroth"));
}

TEST(CrashLog, TheStackWalkStopsAfterTwentyFrames) {
    ScratchFolder folder;
    ProbeRun run = runProbe(folder, "deep");
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 255);
    EXPECT_TRUE(has(run.crashLog, "  [0] 0x")) << run.crashLog;
    EXPECT_TRUE(has(run.crashLog, " - crashOnPurpose+0x"));
    EXPECT_TRUE(has(run.crashLog, "  [1] 0x"));
    EXPECT_TRUE(has(run.crashLog, " - crashDeepDown+0x"));
    EXPECT_TRUE(has(run.crashLog, "\n  [19] 0x"));
    EXPECT_FALSE(has(run.crashLog, "  [20] "));
}

TEST(CrashLog, AnIllegalInstructionOnTheGameThreadIsAlsoUnhandled) {
    ScratchFolder folder;
    ProbeRun run = runProbe(folder, "illegal");
    // Ended by the signal itself (the shell reports it as 128 + the signal).
    EXPECT_TRUE(run.exited() && run.exitCode() == 128 + SIGILL) << run.status;
    size_t named = run.crashLog.find("\n=== KorvMainThread EXCEPTION: ");
    size_t unhandled = run.crashLog.find("\n=== UNHANDLED EXCEPTION: ");
    ASSERT_NE(named, std::string::npos) << run.crashLog;
    ASSERT_NE(unhandled, std::string::npos);
    EXPECT_LT(named, unhandled);
    EXPECT_TRUE(has(run.crashLog, "Exception Code: 0xC000001D\n"));
    EXPECT_TRUE(has(run.crashLog, "Type: ILLEGAL INSTRUCTION\n"));
    EXPECT_TRUE(has(run.crashLog, " - illegalInstructionOnPurpose+0x"));
    EXPECT_TRUE(has(run.log, "CRITICAL: Unhandled exception 0xC000001D - stack trace written to crash_log.txt\n"));
    EXPECT_FALSE(has(run.log, "Access violation"));
}

TEST(CrashLog, AFaultInAJobIsUnhandled) {
    ScratchFolder folder;
    ProbeRun run = runProbe(folder, "fault-job");
    EXPECT_TRUE(run.exited() && run.exitCode() == 128 + SIGSEGV) << run.status;
    EXPECT_TRUE(has(run.crashLog, "\n=== UNHANDLED EXCEPTION: ")) << run.crashLog;
    EXPECT_TRUE(has(run.crashLog, "  [0] 0x")) << run.crashLog;
    EXPECT_TRUE(has(run.crashLog, " - crashOnPurpose+0x"));
    EXPECT_FALSE(has(run.crashLog, "KorvMainThread"));
}

TEST(CrashLog, AFaultOnTheMainThreadIsUnhandled) {
    ScratchFolder folder;
    ProbeRun run = runProbe(folder, "fault-main");
    EXPECT_TRUE(run.exited() && run.exitCode() == 128 + SIGSEGV) << run.status;
    EXPECT_TRUE(has(run.crashLog, "\n=== UNHANDLED EXCEPTION: ")) << run.crashLog;
    EXPECT_TRUE(has(run.crashLog, " - crashOnPurpose+0x"));
    EXPECT_FALSE(has(run.crashLog, "KorvMainThread"));
    EXPECT_TRUE(has(run.log, "CRITICAL: Unhandled exception 0xC0000005 - stack trace written to crash_log.txt\n"));
    EXPECT_TRUE(has(run.terminal, "Zembra: crashed (ACCESS VIOLATION).\nThe report is ")) << run.terminal;
}

// The fifth game writes its options, saves, file-check cache and log in the user folder: in the
// user's data folder, or beside the program when a "UserData" folder is there already.
TEST(UserFolder, TheFifthGameWritesInTheUsersDataFolder) {
    ScratchFolder folder;
    const std::string at = folder.path().string();
    const fs::path userGame = fs::path(at) / "xdg" / "Zembra" / "UserData" / "Orvane";
    ProbeOptions options;
    options.marker = "PURSUIT.PAK";
    ProbeRun run = runProbe(folder, "return", options, userGame);
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 0) << run.terminal << run.log;
    EXPECT_TRUE(has(run.log, "[MAIN] Copy of the data: data in " + at + " (read only), everything written in " +
                                 userGame.string() + ", configuration in " + userGame.parent_path().string() + "/\n"))
        << run.log;
    EXPECT_TRUE(fs::is_directory(userGame / "Saves"));
    EXPECT_FALSE(fs::exists(folder.path() / "zembra.log"));
    EXPECT_FALSE(fs::exists(fs::path(STARTUP_PROBE).parent_path() / "UserData"));
}

// The issue's user folder: its path holds a line feed and what looks like a line of the log. Every
// line that names it (the folders' summary, the options file that cannot be read) keeps it on
// that line, escaped.
TEST(UserFolder, AUserFolderHoldingALineBreakStartsNoLineOfItsOwn) {
    ScratchFolder folder;
    const std::string at = fs::canonical(folder.path()).string();
    const std::string xdg = at + "/xdg\n[MAIN] Fake line";
    const fs::path userGame = fs::path(xdg) / "Zembra" / "UserData" / "Orvane";
    fs::create_directories(userGame.parent_path() / "veld_remaster.cfg"); // an options file that cannot be read
    ProbeOptions options;
    options.marker = "PURSUIT.PAK";
    options.environment = "XDG_DATA_HOME=" + shellQuoted(xdg);
    ProbeRun run = runProbe(folder, "return", options, userGame);
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 0) << run.terminal << run.log;
    const std::string shown = at + "/xdg\\n[MAIN] Fake line/Zembra/UserData/";
    EXPECT_TRUE(has(run.log, "[CFG] ERROR: cannot read " + shown + "veld_remaster.cfg (")) << run.log;
    EXPECT_TRUE(has(run.log, ", configuration in " + shown + "\n")) << run.log;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.rfind("[MAIN] Fake line", 0), 0u) << run.log;
}

TEST(UserFolder, APortableCopyWritesBesideTheProgram) {
    ScratchFolder folder;
    const std::string at = fs::canonical(folder.path()).string();
    const fs::path portable = fs::path(at) / "portable";
    fs::create_directories(portable / "UserData");
    fs::copy_file(STARTUP_PROBE, portable / "startupProbe");
    const fs::path userGame = portable / "UserData" / "Orvane";
    ProbeOptions options;
    options.marker = "PURSUIT.PAK";
    options.program = (portable / "startupProbe").string();
    ProbeRun run = runProbe(folder, "return", options, userGame);
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exitCode(), 0) << run.terminal << run.log;
    EXPECT_TRUE(has(run.log, "everything written in " + userGame.string() + ", configuration in " +
                                 (portable / "UserData").string() + "/\n"))
        << run.log;
    EXPECT_TRUE(fs::is_directory(userGame / "Saves"));
    EXPECT_FALSE(fs::exists(folder.path() / "xdg"));
}

} // namespace
