// The main that every test program shares: a run in which a test could not run ends with the exit
// code that CTest counts as skipped, never as passed, and under CI=true it fails, unless the README
// names the reason among the conditions a machine may have on purpose. The test program runs its
// own probe, which skips with the reason it is given.
#include "support/missingTools.h"
#include "support/scratchFolder.h"
#include "support/virtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends a run of one probe (SkipsWithTheReasonGiven unless named): its exit code and what it wrote.
int runProbe(const std::string& environment, std::string& output, const std::string& probe = "SkipsWithTheReasonGiven") {
    const std::string command = "env -u CI " + environment + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests --gtest_filter=DISABLED_Probe." + probe + " 2>&1";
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

// What a test starts keeps its caches where the XDG rules say, as openbox keeps its log and sessions.
TEST(DISABLED_Probe, StartsAWindowManager) {
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.startWindowManager());
}

// A test program's run writes nothing in the home folder, whatever the programs that its tests
// start keep there by default: the account may have no home it may write, and the run would leave
// files outside its temporary folder.
TEST(TestMain, ARunLeavesNothingInTheHomeFolder) {
    if (!haveTool("Xvfb") || !haveTool("openbox") || !haveTool("xprop"))
        SKIP_WITHOUT_TOOL() << "Xvfb, openbox or xprop is missing (scripts/install-deps installs them)";
    ScratchFolder home;
    std::string output;
    EXPECT_EQ(runProbe("-u XDG_CACHE_HOME HOME=" + shellQuoted(home.path().string()), output, "StartsAWindowManager"), 0)
        << output;
    std::string left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        left += entry.path().string() + "\n";
    EXPECT_EQ(left, "") << "left in the home folder";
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
