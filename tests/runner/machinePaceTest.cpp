// The pace rule in its three forms (tests/support/machinePace.h, .py and .sh) and the limit of each
// CTest entry (pacedEntry), under load averages of the test's choosing (a file that stands for
// /proc/loadavg) and on the cores taskset leaves them.
#include "support/machinePace.h"
#include "support/processState.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The cores this process may run on.
std::vector<int> allowedCores() {
    cpu_set_t set;
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &set))
                cores.push_back(core);
    return cores;
}

// The cores as taskset's list.
std::string coreList(const std::vector<int>& cores) {
    std::string list;
    for (int core : cores)
        list += (list.empty() ? "" : ",") + std::to_string(core);
    return list;
}

void writeLoad(const std::string& file, const std::string& load) {
    std::ofstream(file) << load << " 0.50 0.25 1/100 1234\n"; // as /proc/loadavg reads
}

std::string support() { return sourceDir() + "/tests/support"; }

// The three forms' commands, each printing the slowness now.
struct Form {
    const char* name;
    std::string command;
};
std::vector<Form> forms() {
    return {{"C++", shellQuoted(ZEMBRA_PACED_ENTRY) + " --slowness"},
            {"python3", "python3 -B -c 'import sys; sys.path.insert(0, sys.argv[1]); import machinePace; "
                        "print(machinePace.slowness())' " +
                            shellQuoted(support())},
            {"bash", "bash -c '. \"$1\"; machineSlowness' _ " + shellQuoted(support() + "/machinePace.sh")}};
}

std::string withLoad(const std::string& file, const std::string& cores, const std::string& command,
                     const std::string& environment = "") {
    return "ZEMBRA_LOADAVG_FILE=" + shellQuoted(file) + " " + environment + " taskset -c " + cores + " " + command + " 2>&1";
}

// The sets of cores the forms are pinned to: one, all, and two where there are more.
std::vector<std::vector<int>> coreSets(const std::vector<int>& cores) {
    std::vector<std::vector<int>> sets = {{cores[0]}, cores};
    if (cores.size() > 2)
        sets.push_back({cores[0], cores[1]});
    return sets;
}

} // namespace

// A test of each form by itself: each a CTest entry of its own.
class MachinePaceForm : public testing::TestWithParam<int> {
protected:
    static Form form() { return forms()[size_t(GetParam())]; }
};

// The load per core this process may run on, plus one: a machine whose load fills the cores it
// leaves a test runs at its pace, one that is busy on a single core a test is pinned to does not.
TEST_P(MachinePaceForm, CountsTheLoadPerCoreThisProcessMayRunOnPlusOne) {
    const Form form = this->form();
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    const std::vector<int> cores = allowedCores();
    ASSERT_FALSE(cores.empty());
    const std::vector<std::vector<int>> sets = coreSets(cores);
    // On one core, the load of 16.5 makes 17; on every core it makes less.
    writeLoad(loadFile, "16.50");
    EXPECT_EQ(commandOutput(withLoad(loadFile, std::to_string(cores[0]), form.command)), "17\n") << form.name;
    for (const char* load : {"0.00", "0.99", "1.00", "2.00", "3.99", "16.50", "900.75"}) {
        writeLoad(loadFile, load);
        for (const std::vector<int>& set : sets) {
            const unsigned expected = unsigned(std::stod(load)) / unsigned(set.size()) + 1;
            EXPECT_EQ(commandOutput(withLoad(loadFile, coreList(set), form.command)), std::to_string(expected) + "\n")
                << form.name << " at a load of " << load << " on cores " << coreList(set);
        }
    }
    // No load to read: as an idle machine.
    EXPECT_EQ(commandOutput(withLoad(scratch.file("none"), std::to_string(cores[0]), form.command)), "1\n") << form.name;
}

// The three forms count the same cores, the CPU affinity, whatever the settings of thread counts
// that other tools follow say (`nproc` follows the first two).
TEST_P(MachinePaceForm, CountsTheSameCoresWhateverTheThreadSettingsSay) {
    const Form form = this->form();
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    const std::vector<int> cores = allowedCores();
    ASSERT_FALSE(cores.empty());
    const std::vector<std::vector<int>> sets = coreSets(cores);
    writeLoad(loadFile, "16.50");
    for (const char* environment : {"", "OMP_NUM_THREADS=1", "OMP_NUM_THREADS=64 OMP_THREAD_LIMIT=2"})
        for (const std::vector<int>& set : sets) {
            const std::string expected = std::to_string(16 / set.size() + 1) + "\n";
            EXPECT_EQ(commandOutput(withLoad(loadFile, coreList(set), form.command, environment)), expected)
                << form.name << " with " << environment << " on cores " << coreList(set);
        }
}

INSTANTIATE_TEST_SUITE_P(EachForm, MachinePaceForm, testing::Values(0, 1, 2), [](const testing::TestParamInfo<int>& info) {
    return std::string(info.param == 0 ? "cxx" : forms()[size_t(info.param)].name);
});

// A limit reads the pace again while it runs and keeps the slowest: a machine that grows busy
// during a wait lengthens it. Each form starts a limit of a second on an idle machine, the load
// then rises to ten times the cores, and a second and a half later the limit still runs, grown to
// eleven seconds.
TEST(MachinePace, EachFormsLimitGrowsWhenTheLoadRisesDuringTheWait) {
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    const std::string busy = std::to_string(10 * allowedCores().size()) + ".00";
    writeLoad(loadFile, "0.00");
    setenv("ZEMBRA_LOADAVG_FILE", loadFile.c_str(), 1);
    PacedLimit limit(std::chrono::seconds(1));
    writeLoad(loadFile, busy);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(limit.expired()) << "C++";
    EXPECT_EQ(limit.granted().count(), 11) << "C++";
    unsetenv("ZEMBRA_LOADAVG_FILE");

    const std::string grows[] = {
        "python3 -B -c 'import sys, time; sys.path.insert(0, sys.argv[1]); import machinePace; limit = machinePace.Limit(1); "
        "open(sys.argv[2], \"w\").write(sys.argv[3]); time.sleep(1.5); "
        "print(\"expired\" if limit.expired() else \"running\", limit.granted())' " +
            shellQuoted(support()) + " " + shellQuoted(loadFile) + " " + shellQuoted(busy),
        "bash -c '. \"$1\"; pacedStart 1; echo \"$3\" >\"$2\"; sleep 1.5; pacedExpired && echo -n expired || "
        "echo -n running; echo \" $(pacedGranted)\"' _ " +
            shellQuoted(support() + "/machinePace.sh") + " " + shellQuoted(loadFile) + " " + shellQuoted(busy)};
    for (const std::string& command : grows) {
        writeLoad(loadFile, "0.00");
        EXPECT_EQ(commandOutput("ZEMBRA_LOADAVG_FILE=" + shellQuoted(loadFile) + " " + command + " 2>&1"), "running 11\n")
            << command;
    }
}

namespace {

// pacedEntry's run of a command (its words as the shell reads them) within a limit of `alone`
// seconds at the load of the file: its exit status as the shell tells it (128 and the signal for
// an end by a signal) and what it wrote, and what the entry's processes wrote until the last of
// them was gone.
struct EntryRun {
    int status = -1;
    std::string output;
};
// `parent` starts pacedEntry in its place (with pacedEntry's words after its own).
EntryRun runEntry(const std::string& loadFile, int alone, const std::string& command, const std::string& parent = "") {
    EntryRun run;
    run.output =
        commandOutput("ZEMBRA_LOADAVG_FILE=" + shellQuoted(loadFile) + " " + parent + " " + shellQuoted(ZEMBRA_PACED_ENTRY) +
                      " " + std::to_string(alone) + " " + command + " 2>&1; echo \"exit status $?\"");
    // What a process of the entry wrote after pacedEntry's end follows the status line: kept.
    const size_t told = run.output.find("exit status ");
    if (told != std::string::npos) {
        run.status = std::atoi(run.output.c_str() + told + 12);
        run.output.erase(told, run.output.find('\n', told) + 1 - told);
    }
    return run;
}

// The same for a shell script.
EntryRun runEntryScript(const std::string& loadFile, int alone, const std::string& script) {
    return runEntry(loadFile, alone, "sh -c " + shellQuoted(script));
}

// Whether a process has gone, or ended and not yet been reaped by the process that took it over.
bool processGone(pid_t pid) {
    const char state = processState("/proc/" + std::to_string(pid)).state;
    return state == 0 || state == 'Z';
}

// The processes of an entry that the test looks for, each named by the file in the scratch folder
// that its pid is written to (whole, by a rename); those still running when the test ends are ended
// then, so that a run that fails leaves none of them behind.
class EntryProcesses {
public:
    explicit EntryProcesses(const ScratchFolder& scratch) : scratch(scratch) {}
    ~EntryProcesses() {
        for (pid_t pid : seen) {
            // Read and signalled through its /proc folder: the number may name another process by now.
            const int folder = open(("/proc/" + std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0)
                continue;
            const std::string held = "/proc/self/fd/" + std::to_string(folder);
            std::string name;
            std::getline(std::ifstream(held + "/comm"), name);
            if (name == "sleep" && processState(held).state != 'Z')
                syscall(SYS_pidfd_send_signal, folder, SIGKILL, nullptr, 0);
            close(folder);
        }
    }
    // A shell's words that enter the scratch folder, where the files are written.
    std::string inFolder() const { return "cd " + shellQuoted(scratch.path().string()); }
    // A shell's words that write a pid (`$!`) to the named file.
    static std::string written(const std::string& name, const std::string& pid) {
        return "echo " + pid + " > " + name + ".part; mv " + name + ".part " + name;
    }
    // The pid in the named file, once it is there; 0 when it did not come.
    pid_t pid(const std::string& name) {
        std::string text;
        waitPaced(std::chrono::seconds(30), [&] { return !(text = scratch.readText(name)).empty(); });
        const pid_t pid = pid_t(std::atol(text.c_str()));
        if (pid > 0)
            seen.push_back(pid);
        return pid;
    }
    // Whether the named process is gone, or goes within a limit at the machine's pace.
    bool gone(const std::string& name) {
        const pid_t named = pid(name);
        return named > 0 && waitPaced(std::chrono::seconds(30), [&] { return processGone(named); });
    }

private:
    const ScratchFolder& scratch;
    std::vector<pid_t> seen;
};

} // namespace

// A command run within a limit that it outlives is ended with its whole process group: its shell by
// SIGTERM, and after the shell's end what is left of the group, which held out against SIGTERM, by
// SIGKILL.
TEST(MachinePace, ACommandPastItsLimitIsEndedWithItsWholeProcessGroup) {
    ScratchFolder scratch;
    const CommandEnd end = runCommandWithin("cd " + shellQuoted(scratch.path().string()) +
                                                "; sh -c 'trap \"\" TERM; exec sleep 3600' & echo $! > held; wait",
                                            std::chrono::seconds(1));
    EXPECT_TRUE(end.pastLimit);
    const pid_t held = pid_t(std::atol(scratch.readText("held").c_str()));
    ASSERT_GT(held, 0);
    EXPECT_TRUE(waitPaced(std::chrono::seconds(10), [&] { return processGone(held); }))
        << "the process that ignored SIGTERM still runs";
}

// The entry's end is CTest's to see as if it ran alone: its exit code (77 is a skip), its end by a
// signal, its output.
TEST(PacedEntry, PassesTheEntrysEndOn) {
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    writeLoad(loadFile, "0.00");
    for (int code : {0, 1, 3, 77}) {
        const EntryRun run = runEntryScript(loadFile, 60, "echo said; exit " + std::to_string(code));
        EXPECT_EQ(run.status, code);
        EXPECT_EQ(run.output, "said\n");
    }
    const EntryRun killed = runEntryScript(loadFile, 60, "kill -SEGV $$");
    EXPECT_EQ(killed.status, 128 + SIGSEGV) << killed.output;
}

// An entry that runs past its limit is ended, with every process of its own (a server it started,
// one that started a session of its own and so left the entry's process group), and fails with a
// line that names it and its limit, after which nothing of the entry's is written.
TEST(PacedEntry, EndsAnEntryPastItsLimitAndSaysSo) {
    ScratchFolder scratch;
    EntryProcesses processes(scratch);
    const std::string loadFile = scratch.file("loadavg");
    writeLoad(loadFile, "0.00");
    // Long enough for the entry's first steps at this machine's real pace; the stand-in load keeps
    // the limit from growing.
    const std::string alone = std::to_string(2 * machineSlowness());
    // The process in a session of its own would write after its entry's end if it outlived it.
    const std::string script = processes.inFolder() + "; sleep 3600 & " + processes.written("server", "$!") +
                               "; setsid sh -c \"sleep " + std::to_string(3 * std::stoi(alone)) + "; echo late\" & " +
                               processes.written("session", "$!") + "; echo waiting; sleep 3600";
    const EntryRun run = runEntryScript(loadFile, std::stoi(alone), script);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("waiting\n"), std::string::npos) << run.output;
    const std::string ended =
        " s, past its limit of " + alone + " s at the machine's pace (" + alone + " s on an idle machine): ended\n";
    EXPECT_NE(run.output.find("[TEST] sh -c " + script + ": still running after "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(ended), std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), ended.size())), ended) << run.output;
    EXPECT_TRUE(processes.gone("server")) << "the entry's server still runs";
    EXPECT_TRUE(processes.gone("session")) << "the entry's process in a session of its own still runs";
}

// An entry whose program ends leaves nothing running: what it left (in its process group, in a
// session of its own, and one that holds out against SIGTERM) is ended with it, saying so; the
// entry's end is passed on as it was.
TEST(PacedEntry, EndsWhatItsEntryLeftRunning) {
    ScratchFolder scratch;
    EntryProcesses processes(scratch);
    const std::string loadFile = scratch.file("loadavg");
    writeLoad(loadFile, "0.00");
    // The entry ends once the last one ignores SIGTERM (it is sleep, which it became after the trap).
    const std::string script = processes.inFolder() + "; sleep 3600 >/dev/null 2>&1 & " + processes.written("group", "$!") +
                               "; setsid sleep 3600 >/dev/null 2>&1 & " + processes.written("session", "$!") +
                               "; sh -c \"trap \\\"\\\" TERM; exec sleep 3600\" >/dev/null 2>&1 & stubborn=$!; "
                               "until [ \"$(cat /proc/$stubborn/comm)\" = sleep ]; do sleep 0.05; done; " +
                               processes.written("stubborn", "$stubborn") + "; exit 3";
    const EntryRun run = runEntryScript(loadFile, 60, script);
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_EQ(run.output, "[TEST] sh -c " + script + ": 3 of its processes still ran after it ended: ended with it\n");
    for (const char* name : {"group", "session", "stubborn"})
        EXPECT_TRUE(processes.gone(name)) << "the entry's process left in " << name << " still runs";
}

// pacedEntry ended outright (SIGKILL: a limit around the whole run, the system short of memory)
// ends its entry all the same, every process of it.
TEST(PacedEntry, EndsItsEntryWhenItIsKilledOutright) {
    ScratchFolder scratch;
    EntryProcesses processes(scratch);
    const std::string loadFile = scratch.file("loadavg");
    writeLoad(loadFile, "0.00");
    const std::string script = processes.inFolder() + "; setsid sleep 3600 & " + processes.written("session", "$!") +
                               "; sleep 3600 & " + processes.written("group", "$!") + "; " + processes.written("entry", "$$") +
                               "; wait";
    const std::string runner =
        commandOutput("ZEMBRA_LOADAVG_FILE=" + shellQuoted(loadFile) + " " + shellQuoted(ZEMBRA_PACED_ENTRY) + " 600 sh -c " +
                      shellQuoted(script) + " >/dev/null 2>&1 & echo $!");
    ASSERT_GT(processes.pid("entry"), 0) << "the entry did not start";
    ASSERT_GT(processes.pid("session"), 0);
    ASSERT_EQ(kill(pid_t(std::atol(runner.c_str())), SIGKILL), 0) << runner;
    for (const char* name : {"entry", "group", "session"})
        EXPECT_TRUE(processes.gone(name)) << "the entry's " << name << " process still runs";
}

// The entry starts with every signal at its default and none held, whatever pacedEntry's parent
// ignored or held: a parent that ignores SIGCHLD (`trap '' CHLD`) has the system reap its children
// unseen, which pacedEntry is not, and is no part of the entry.
TEST(PacedEntry, ItsEntryStartsWithEverySignalAtItsDefault) {
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    writeLoad(loadFile, "0.00");
    const int alone = 2 * int(machineSlowness());
    const std::string ignoringChildren = "bash -c 'trap \"\" CHLD; exec \"$@\"' _"; // (dash keeps its own)
    const EntryRun ends = runEntry(loadFile, alone, "sh -c 'exit 0'", ignoringChildren);
    EXPECT_EQ(ends.status, 0) << ends.output;
    EXPECT_EQ(ends.output, "");
    const EntryRun told = runEntry(loadFile, alone, "grep -E \"^Sig(Blk|Ign)\" /proc/self/status", ignoringChildren);
    EXPECT_EQ(told.status, 0) << told.output;
    EXPECT_EQ(told.output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
    // python3 ignores SIGPIPE and SIGXFSZ of its own; it holds and ignores more here.
    const std::string holding =
        "python3 -c 'import os, signal, sys; signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1, signal.SIGTERM, "
        "signal.SIGCHLD}); [signal.signal(s, signal.SIG_IGN) for s in (signal.SIGCHLD, signal.SIGINT, signal.SIGHUP, "
        "signal.SIGUSR2)]; os.execvp(sys.argv[1], sys.argv[1:])'";
    const EntryRun held = runEntry(loadFile, alone, "grep -E \"^Sig(Blk|Ign)\" /proc/self/status", holding);
    EXPECT_EQ(held.status, 0) << held.output;
    EXPECT_EQ(held.output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

// The entry's limit reads the pace again while it runs: a load that rises during the run lengthens
// it, so an entry that its limit on an idle machine would cut ends by itself. (The entry's own
// steps follow this machine's real pace: the stand-in load is only the entry's.)
TEST(PacedEntry, ItsLimitGrowsWhenTheLoadRisesDuringTheRun) {
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    writeLoad(loadFile, "0.00");
    const int alone = 2 * int(machineSlowness());
    const std::string busy = std::to_string(60 * allowedCores().size()) + ".00 0 0 1/1 1";
    const EntryRun run = runEntryScript(loadFile, alone,
                                        "sleep 0.2; echo " + busy + " > " + shellQuoted(loadFile) + "; sleep " +
                                            std::to_string(alone + 2) + "; echo done");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "done\n");
}

// pacedEntry signals an entry's processes through their /proc folders. Where the system refuses
// that (a kernel before Linux 5.1, a filter of system calls that does not know it), it could end none
// of them, and an entry that left one would hold it for good: it runs no entry there, and says why.
TEST(PacedEntry, WhereNoSignalGoesThroughAProcFolderItRunsNoEntryAndSaysWhy) {
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    const pid_t runner = fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        dup2(output[1], 1);
        dup2(output[1], 2);
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pidfd_send_signal, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0)
            execl(ZEMBRA_PACED_ENTRY, ZEMBRA_PACED_ENTRY, "60", "sh", "-c", "echo ran", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string said;
    char chunk[256];
    for (ssize_t n; (n = read(output[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, size_t(n));
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << said;
    EXPECT_EQ(said, "[TEST] sh -c echo ran cannot be run: this system sends no signal through a process's /proc folder "
                    "(Function not implemented), which ending the entry's processes takes (Linux 5.1 or later)\n");
}

TEST(DISABLED_PaceProbe, AWaitOfAHundredSecondsAlone) {
    PacedLimit limit(std::chrono::seconds(100));
    EXPECT_FALSE(limit.expired());
}

// A wait inside an entry is shorter than the entry's whole limit, so that it runs out first and says
// what it waited for: a wait as long as its entry ends the test program at once, saying so.
TEST(PacedEntry, AWaitAsLongAsItsEntryEndsTheTestProgramAtOnce) {
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    writeLoad(loadFile, "0.00");
    const std::string probe =
        "/proc/" + std::to_string(getpid()) + "/exe --gtest_also_run_disabled_tests --gtest_filter=DISABLED_PaceProbe.*";
    const EntryRun within = runEntry(loadFile, 101, probe);
    EXPECT_EQ(within.status, 0) << within.output;
    const EntryRun asLong = runEntry(loadFile, 100, probe);
    EXPECT_EQ(asLong.status, 128 + SIGABRT) << asLong.output;
    EXPECT_NE(asLong.output.find("[TEST] A wait of 100 s on an idle machine is no shorter than its whole CTest entry's limit "
                                 "(100 s)\n"),
              std::string::npos)
        << asLong.output;
}
