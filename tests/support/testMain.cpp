// The main of every test program (zembra_test links it). A test that cannot run here (GTEST_SKIP, or a
// missing tool on a developer's machine) must not pass unseen: a run whose tests passed but for
// skips ends with the exit code that CTest counts as skipped (ZEMBRA_TEST_SKIPPED_CODE, its
// SKIP_RETURN_CODE), and under CI=true, where every tool is installed, a skip fails the run as a
// missing tool does, unless the README names its reason among the conditions a CI may have. The
// run's caches stay in its temporary folder (keepCachesInTheRun).
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kNamedConditionsHeading = "### Tests that cannot run everywhere";

// The conditions the README names: the texts in backquotes that begin the list items under its
// heading.
std::vector<std::string> namedConditions() {
    std::ifstream readme(std::string(ZEMBRA_SOURCE_DIR) + "/README.md");
    std::vector<std::string> conditions;
    std::string line;
    bool inside = false;
    while (std::getline(readme, line)) {
        if (line.rfind("#", 0) == 0) {
            inside = line == kNamedConditionsHeading;
            continue;
        }
        const size_t end = line.find('`', 3);
        if (inside && line.rfind("- `", 0) == 0 && end != std::string::npos)
            conditions.push_back(line.substr(3, end - 3));
    }
    return conditions;
}

// The reason a skipped test gave.
std::string skipReason(const testing::TestResult& result) {
    for (int i = 0; i < result.total_part_count(); ++i)
        if (result.GetTestPartResult(i).skipped())
            return result.GetTestPartResult(i).message();
    return "";
}

int exitCodeAfterSkips(int result) {
    if (result != 0)
        return result;
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (run.skipped_test_count() == 0)
        return 0;
    if (!toolsRequired())
        return ZEMBRA_TEST_SKIPPED_CODE;
    const std::vector<std::string> conditions = namedConditions();
    bool unnamed = false;
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *run.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!test.result()->Skipped())
                continue;
            const std::string reason = skipReason(*test.result());
            bool named = false;
            for (const std::string& condition : conditions)
                named = named || reason.rfind(condition, 0) == 0;
            if (!named) {
                std::printf("[  FAILED  ] %s.%s skipped under CI=true (%s), a condition the README does not name\n",
                            suite.name(), test.name(), reason.c_str());
                unnamed = true;
            }
        }
    }
    std::fflush(stdout);
    return unnamed ? 1 : ZEMBRA_TEST_SKIPPED_CODE;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    keepCachesInTheRun();
    return exitCodeAfterSkips(RUN_ALL_TESTS());
}
