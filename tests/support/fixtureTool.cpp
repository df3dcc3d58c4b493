/*
 * Runs a command through the shell, drains what it prints, then turns its wait status into a gtest
 * result; the output is reported only on failure.
 */
#include "support/fixtureTool.h"

#include <cstdio>
#include <cstring>
#include <sys/wait.h>

::testing::AssertionResult fixtureToolRan(const std::string& command) {
    std::fflush(nullptr); // not written twice, by the shell's process too
    // The redirection is applied to the shell itself, so each command in a list or pipeline
    // inherits it; a trailing 2>&1 would cover only the last.
    FILE* pipe = popen(("exec 2>&1; " + command).c_str(), "r");
    if (!pipe)
        return ::testing::AssertionFailure() << "could not start `" << command << "`: " << std::strerror(errno);
    std::string said;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        said.append(chunk, n);
    const int status = pclose(pipe);
    if (status == 0)
        return ::testing::AssertionSuccess();
    // A wait status, not an exit code: exit 2 arrives as 512, so the macros unpack it, after -1 is
    // ruled out.
    std::string ended = status == -1          ? std::string("could not be waited for: ") + std::strerror(errno)
                        : WIFEXITED(status)   ? "ended with " + std::to_string(WEXITSTATUS(status))
                        : WIFSIGNALED(status) ? std::string("was ended by signal ") + strsignal(WTERMSIG(status))
                                              : "ended with status " + std::to_string(status);
    return ::testing::AssertionFailure() << "`" << command << "` " << ended
                                         << (said.empty() ? std::string(", saying nothing") : ", saying:\n" + said);
}
