// The outside tools that make the tests' fixtures (xorriso, genisoimage, bchunk, the writers of
// tools/fixtures): one that fails says why in the test's output, with what it wrote on both of its
// outputs, instead of leaving a bare exit status.
#pragma once
#include <gtest/gtest.h>

#include <string>

// Runs a shell command that makes a fixture: a success when it ends with 0, else a failure that
// gives the command, how it ended and what it said. ASSERT_TRUE(fixtureToolRan("xorriso ...")).
::testing::AssertionResult fixtureToolRan(const std::string& command);
