#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Failures of the running test so far. GoogleTest prints a failure on standard output as it
// happens, so one inside a capture would otherwise end up in the captured text only.
int failuresSoFar() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return 0;
    const testing::TestResult& result = *test->result();
    int failures = 0;
    for (int i = 0; i < result.total_part_count(); ++i)
        failures += result.GetTestPartResult(i).failed();
    return failures;
}

} // namespace

LogCapture::LogCapture() : failuresBefore(failuresSoFar()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zembra-log-XXXXXX").string();
    file = mkstemp(pattern.data());
    if (file < 0)
        std::abort();
    unlink(pattern.c_str()); // the file goes with its descriptor
    // What the C library still holds for standard output was written before the capture.
    std::fflush(stdout);
    savedOut = dup(STDOUT_FILENO);
    if (savedOut < 0 || dup2(file, STDOUT_FILENO) < 0)
        std::abort();
}

LogCapture::~LogCapture() { stop(); }

void LogCapture::stop() {
    if (savedOut < 0)
        return;
    std::fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
    savedOut = -1;
    char block[65536];
    ssize_t n = 0;
    for (off_t at = 0; (n = pread(file, block, sizeof block, at)) > 0; at += n)
        captured.append(block, size_t(n));
    close(file);
    file = -1;
    if (failuresSoFar() > failuresBefore) {
        std::fputs("--- what the test logged while it failed:\n", stdout);
        std::fwrite(captured.data(), 1, captured.size(), stdout);
        std::fputs("--- end of the captured log\n", stdout);
        std::fflush(stdout);
    }
}

std::string LogCapture::text() {
    stop();
    return captured;
}

std::string captureLog(const std::function<void()>& work) {
    LogCapture capture;
    work();
    return capture.text();
}

int countOf(const std::string& log, const std::string& part) {
    int n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
        ++n;
    return n;
}

std::string lastLineOf(const std::string& log) {
    if (log.empty())
        return log;
    const size_t start = log.rfind('\n', log.size() - 2);
    return start == std::string::npos ? log : log.substr(start + 1);
}
