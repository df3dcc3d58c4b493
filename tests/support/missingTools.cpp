#include "support/missingTools.h"

#include <cstdlib>
#include <cstring>

bool toolsRequired() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

::testing::TestPartResult::Type missingToolResult() {
    return toolsRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}
