#include "platform/platform.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ctime>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs one program start in a child process whose current directory is the folder: it opens the
// log (twice, the second call must change nothing) and writes through every layer of output.
// "=== Zembra log started " and the 24-character local-time stamp with its line feed.
bool startsWithStamp(const std::string& log) {
    const std::string head = "=== Zembra log started ";
    if (log.compare(0, head.size(), head) != 0 || log.size() < head.size() + 25 || log[head.size() + 24] != '\n')
        return false;
    std::tm t{};
    const char* end = strptime(log.c_str() + head.size(), "%a %b %e %H:%M:%S %Y", &t);
    return end == log.c_str() + head.size() + 24;
}

void runOnce(const ScratchFolder& folder, const char* marker) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0)
            _exit(2);
        openLogFile();
        openLogFile();
        std::printf("[MAIN] %s on stdout\n", marker);
        std::fprintf(stderr, "[MAIN] %s on stderr\n", marker);
        const char raw[] = "[MAIN] raw descriptor write\n";
        if (write(STDERR_FILENO, raw, sizeof raw - 1) < 0)
            _exit(3);
        flushLog();
        _exit(isLogOpen() ? 0 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

TEST(LogFile, TwoRunsKeepThePreviousLogAndStartWithTheStamp) {
    ScratchFolder folder;
    runOnce(folder, "first run");
    runOnce(folder, "second run");

    const std::string current = readText(folder.path() / "zembra.log");
    const std::string previous = readText(folder.path() / "zembra.prev.log");
    EXPECT_TRUE(startsWithStamp(current)) << current;
    EXPECT_TRUE(startsWithStamp(previous)) << previous;

    EXPECT_NE(current.find("second run on stdout"), std::string::npos);
    EXPECT_NE(current.find("second run on stderr"), std::string::npos);
    EXPECT_NE(current.find("raw descriptor write"), std::string::npos);
    EXPECT_EQ(current.find("first run"), std::string::npos);
    EXPECT_NE(previous.find("first run on stdout"), std::string::npos);
    // The second openLogFile call wrote no second header.
    EXPECT_EQ(current.find("=== Zembra log started", 1), std::string::npos);
}

TEST(LogFile, ALogThatCannotBeCreatedLeavesTheStreamsAlone) {
    // zembra.log is a folder that cannot be moved away (zembra.prev.log is a non-empty folder),
    // so the log cannot be opened, even by root.
    ScratchFolder folder;
    folder.write("zembra.log/keep", "x");
    folder.write("zembra.prev.log/keep", "x");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0)
            _exit(2);
        openLogFile();
        flushLog();
        _exit(isLogOpen() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
