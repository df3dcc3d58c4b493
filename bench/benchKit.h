// What the comparing benchmarks share: timing a peer program as a child process, medians of
// rounds, and the rows of the summary table that bench/runAll prints at the end of `make bench`.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace bench {

// Allocations made so far by the program (only in the programs that link allocationCounter.cpp).
uint64_t allocationCount();

// A small fixed-seed generator for the benchmarks' inputs: the same numbers on every machine.
struct Lcg {
    uint32_t state;
    int below(int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(n));
    }
};

inline double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median of the per-round ratios a[i] / b[i]: rounds pair the two sides' runs, so that a change
// of the machine's load during the run weighs on both alike.
inline double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            ratios.push_back(a[i] / b[i]);
    return medianOf(ratios);
}

// CPU seconds (user and system) of the calling thread; the other programs on the machine do not
// count in them, unlike in wall-clock time.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds (user and system) of the whole process, every thread of it (a software GL's too).
inline double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct ProcessCost {
    bool ok = false;       // started and exited with status 0
    double cpuSeconds = 0; // user + system of the child
    double wallSeconds = 0;
    long peakKilobytes = 0; // largest resident set
};

// Runs a program (no shell) with its standard output and error sent to /dev/null and measures it.
inline ProcessCost runProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessCost cost;
    const double start = wallSeconds();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return cost;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return cost;
    cost.wallSeconds = wallSeconds() - start;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.cpuSeconds =
        double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    cost.peakKilobytes = usage.ru_maxrss;
    return cost;
}

inline std::string format(const char* pattern, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

// One row of the summary: the benchmark, our figure, the peer's, their ratio (saying which way it
// is taken), the goal, and whether it is met ("yes", "no", or "-" where there is no goal).
struct SummaryRow {
    std::string benchmark, ours, peer, ratio, goal, met;
};

// Prints the row and appends it, tab-separated, to the file named by ZEMBRA_BENCH_SUMMARY.
inline void report(const SummaryRow& row) {
    std::printf("%s: ours %s, peer %s, ratio %s, goal %s: %s\n", row.benchmark.c_str(), row.ours.c_str(), row.peer.c_str(),
                row.ratio.c_str(), row.goal.c_str(), row.met.c_str());
    const char* path = std::getenv("ZEMBRA_BENCH_SUMMARY");
    if (path == nullptr || *path == 0)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\t%s\t%s\t%s\t%s\t%s\n", row.benchmark.c_str(), row.ours.c_str(), row.peer.c_str(),
                     row.ratio.c_str(), row.goal.c_str(), row.met.c_str());
        std::fclose(file);
    }
}

inline const char* metText(bool met) { return met ? "yes" : "no"; }

// A row comparing ours with a peer: its figures filled in when the run measured a ratio (met when
// it is at most goal), else reported as it was set up, with the reason in its peer column.
inline void reportComparison(SummaryRow row, double ratio, double goal, const std::string& ours, const std::string& peer) {
    if (ratio > 0) {
        row.ours = ours;
        row.peer = peer;
        row.ratio = format("%.2f", ratio);
        row.met = metText(ratio <= goal);
    }
    report(row);
}

// The main of a benchmark program: runs the benchmarks chosen on the command line, then
// reportResults, which reports the summary rows of what they measured.
template <typename ReportResults> int runBenchmarks(int argc, char** argv, ReportResults reportResults) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportResults();
    return 0;
}

} // namespace bench
