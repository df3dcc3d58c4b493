// The pace rule in its three forms (tests/support/machinePace.h, .py and .sh) and the limit of each
// CTest entry (pacedEntry), under load averages of the test's choosing (a file that stands for
// /proc/loadavg) and on the cores taskset leaves them.
#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sched.h>
#include <string>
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
    return {{"C++", std::string("'") + ZEMBRA_PACED_ENTRY + "' --slowness"},
            {"python3", "python3 -B -c 'import sys; sys.path.insert(0, sys.argv[1]); import machinePace; "
                        "print(machinePace.slowness())' '" +
                            support() + "'"},
            {"bash", "bash -c '. \"$1\"; machineSlowness' _ '" + support() + "/machinePace.sh'"}};
}

std::string withLoad(const std::string& file, const std::string& cores, const std::string& command) {
    return "ZEMBRA_LOADAVG_FILE='" + file + "' taskset -c " + cores + " " + command + " 2>&1";
}

} // namespace

// The load per core this process may run on, plus one: a machine whose load fills the cores it
// leaves a test runs at its pace, one that is busy on a single core a test is pinned to does not.
TEST(MachinePace, EachFormCountsTheLoadPerCoreThisProcessMayRunOnPlusOne) {
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    const std::vector<int> cores = allowedCores();
    ASSERT_FALSE(cores.empty());
    std::vector<std::vector<int>> sets = {{cores[0]}, cores};
    if (cores.size() > 2)
        sets.push_back({cores[0], cores[1]});
    // On one core, the load of 16.5 makes 17; on every core it makes less.
    writeLoad(loadFile, "16.50");
    for (const Form& form : forms())
        EXPECT_EQ(commandOutput(withLoad(loadFile, std::to_string(cores[0]), form.command)), "17\n") << form.name;
    for (const char* load : {"0.00", "0.99", "1.00", "2.00", "3.99", "16.50", "900.75"}) {
        writeLoad(loadFile, load);
        for (const std::vector<int>& set : sets) {
            const unsigned expected = unsigned(std::stod(load)) / unsigned(set.size()) + 1;
            for (const Form& form : forms())
                EXPECT_EQ(commandOutput(withLoad(loadFile, coreList(set), form.command)), std::to_string(expected) + "\n")
                    << form.name << " at a load of " << load << " on cores " << coreList(set);
        }
    }
    // No load to read: as an idle machine.
    for (const Form& form : forms())
        EXPECT_EQ(commandOutput(withLoad(scratch.file("none"), std::to_string(cores[0]), form.command)), "1\n") << form.name;
}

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
        "print(\"expired\" if limit.expired() else \"running\", limit.granted())' '" +
            support() + "' '" + loadFile + "' '" + busy + "'",
        "bash -c '. \"$1\"; pacedStart 1; echo \"$3\" >\"$2\"; sleep 1.5; pacedExpired && echo -n expired || "
        "echo -n running; echo \" $(pacedGranted)\"' _ '" +
            support() + "/machinePace.sh' '" + loadFile + "' '" + busy + "'"};
    for (const std::string& command : grows) {
        writeLoad(loadFile, "0.00");
        EXPECT_EQ(commandOutput("ZEMBRA_LOADAVG_FILE='" + loadFile + "' " + command + " 2>&1"), "running 11\n") << command;
    }
}

namespace {

// pacedEntry's run of a command (its words as the shell reads them) within a limit of `alone`
// seconds at the load of the file: its exit status as the shell tells it (128 and the signal for
// an end by a signal) and what it wrote.
struct EntryRun {
    int status = -1;
    std::string output;
};
EntryRun runEntry(const std::string& loadFile, int alone, const std::string& command) {
    EntryRun run;
    run.output = commandOutput("ZEMBRA_LOADAVG_FILE='" + loadFile + "' '" + ZEMBRA_PACED_ENTRY + "' " + std::to_string(alone) +
                               " " + command + " 2>&1; echo \"exit status $?\"");
    const size_t told = run.output.rfind("exit status ");
    if (told != std::string::npos) {
        run.status = std::atoi(run.output.c_str() + told + 12);
        run.output.erase(told);
    }
    return run;
}

// The same for a shell script.
EntryRun runEntryScript(const std::string& loadFile, int alone, const std::string& script) {
    return runEntry(loadFile, alone, "sh -c '" + script + "'");
}

} // namespace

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

// An entry that runs past its limit is ended, with every process of its own (a server it started),
// and fails with a line that names it and its limit.
TEST(PacedEntry, EndsAnEntryPastItsLimitAndSaysSo) {
    ScratchFolder scratch;
    const std::string loadFile = scratch.file("loadavg");
    writeLoad(loadFile, "0.00");
    const std::string pidFile = scratch.file("server.pid");
    // Long enough for the entry's first steps at this machine's real pace; the stand-in load keeps
    // the limit from growing.
    const std::string alone = std::to_string(2 * machineSlowness());
    const EntryRun run =
        runEntryScript(loadFile, std::stoi(alone), "sleep 3600 & echo $! > " + pidFile + "; echo waiting; sleep 3600");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("waiting\n"), std::string::npos) << run.output;
    EXPECT_NE(
        run.output.find("[TEST] sh -c sleep 3600 & echo $! > " + pidFile + "; echo waiting; sleep 3600: still running after "),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" s, past its limit of " + alone + " s at the machine's pace (" + alone +
                              " s on an idle machine): ended\n"),
              std::string::npos)
        << run.output;
    // Gone, or ended and not yet reaped by the process that took it over.
    std::string server = scratch.readText("server.pid");
    server = "/proc/" + server.substr(0, server.find('\n')) + "/stat";
    EXPECT_TRUE(waitPaced(std::chrono::seconds(10), [&] {
        std::string stat;
        std::getline(std::ifstream(server), stat);
        return stat.empty() || stat.find(") Z ") != std::string::npos;
    })) << "the entry's server still runs";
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
    const EntryRun run = runEntryScript(
        loadFile, alone, "sleep 0.2; echo " + busy + " > " + loadFile + "; sleep " + std::to_string(alone + 2) + "; echo done");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "done\n");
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
