// The main that every test program shares: a run in which a test could not run ends with the exit
// code that CTest counts as skipped, never as passed, and under CI=true it fails, unless the README
// names the reason among the conditions a machine may have on purpose. The test program runs its
// own probe, which skips with the reason it is given.
#include "support/missingTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends the probe's run: its exit code and what it wrote.
int runProbe(const std::string& environment, std::string& output) {
    const std::string command = "env -u CI " + environment + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests --gtest_filter=DISABLED_Probe.* 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(DISABLED_Probe, SkipsWithTheReasonGiven) {
    if (const char* reason = std::getenv("ZEMBRA_PROBE_SKIP"))
        GTEST_SKIP() << reason;
    if (const char* tool = std::getenv("ZEMBRA_PROBE_MISSING_TOOL"))
        SKIP_WITHOUT_TOOL() << tool << " missing";
}

TEST(TestMain, ASkippedTestIsNeverAPass) {
    const struct Case {
        const char* name;
        std::string environment;
        int exitCode;
        const char* output;
    } cases[] = {
        {"a pass", "", 0, "[  PASSED  ] 1 test"},
        {"a skip", "ZEMBRA_PROBE_SKIP='no such thing here'", ZEMBRA_TEST_SKIPPED_CODE, "[  SKIPPED ] 1 test"},
        {"a skip in CI", "CI=true ZEMBRA_PROBE_SKIP='no such thing here'", 1,
         "[  FAILED  ] DISABLED_Probe.SkipsWithTheReasonGiven skipped under CI=true (no such thing here), a condition the "
         "README does not name"},
        {"a skip in CI that the README names", "CI=true ZEMBRA_PROBE_SKIP='only the sanitizer build checks for leaks here'",
         ZEMBRA_TEST_SKIPPED_CODE, "[  SKIPPED ] 1 test"},
        {"a skip in CI where namespaces are refused",
         "CI=true ZEMBRA_PROBE_SKIP='namespaces and mounts are refused here (a PID namespace: Operation not permitted)'",
         ZEMBRA_TEST_SKIPPED_CODE, "[  SKIPPED ] 1 test"},
        {"a missing tool", "ZEMBRA_PROBE_MISSING_TOOL=xorriso", ZEMBRA_TEST_SKIPPED_CODE, "xorriso missing"},
        {"a missing tool in CI", "CI=true ZEMBRA_PROBE_MISSING_TOOL=xorriso", 1, "[  FAILED  ] 1 test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        EXPECT_EQ(runProbe(c.environment, output), c.exitCode) << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }
}
