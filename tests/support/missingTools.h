// Tests that need a tool from outside the project: a program on the PATH, a python3 module, a video
// or audio driver. Where one is missing the test cannot run: on a developer's machine it is skipped,
// under CI=true it fails, since `make test` installs every such tool first and a missing one there
// is a broken install that a skip would hide.
#pragma once
#include <gtest/gtest.h>

// Whether this run must have every outside tool (CI=true).
bool toolsRequired();
// What a missing tool makes of the test: a skip, or a failure when the tools are required.
::testing::TestPartResult::Type missingToolResult();

// In place of GTEST_SKIP() where the reason is a missing tool; ends the test (or its SetUp):
//   if (!haveTool("sox")) SKIP_WITHOUT_TOOL() << "sox missing";
#define SKIP_WITHOUT_TOOL() return GTEST_MESSAGE_AT_(__FILE__, __LINE__, "", missingToolResult())
