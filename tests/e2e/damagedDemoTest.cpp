// The demo folder damaged on purpose, one file at a time, under the real program: a file it needs
// at its start ends it with the file error and exit 1; one it can do without lets the title come
// up, and the program then ends cleanly when it is told to stop. Never a crash or a sanitizer report.
#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

extern char** environ;

namespace {

// Starts the program on the folder (its terminal output in out.txt); stops it with SIGTERM once the
// title fades in, or when a minute at the machine's pace has gone without; returns its exit status
// as text.
std::string runOn(const ScratchFolder& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* argv[] = {ZEMBRA_PROGRAM, "--data", ".", nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, ZEMBRA_PROGRAM, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return "not started";
    int status = 0;
    bool ended = false;
    const auto titleOrEnd = [&] {
        ended = ended || waitpid(pid, &status, WNOHANG) == pid;
        return ended || folder.readText("zembra.log").find("[FADE] in") != std::string::npos;
    };
    waitPaced(std::chrono::seconds(60), titleOrEnd, std::chrono::milliseconds(100));
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    return WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) + "\n" : "signal " + std::to_string(WTERMSIG(status));
}

TEST(DamagedDemo, AFileCutShortEndsTheProgramCleanlyOrLetsTheTitleComeUp) {
    struct Case {
        const char* file;
        bool needed; // read at the start: its loss ends the program
    };
    for (const Case& c : {Case{"OBR_RESS.PAK", true}, Case{"ENGLISH.PAK", true}, Case{"DEFINES.OBR", false}}) {
        SCOPED_TRACE(c.file);
        ScratchFolder folder;
        for (const auto& file : fs::directory_iterator(ZEMBRA_DEMO_DIR))
            if (file.path().extension() == ".PAK" || file.path().extension() == ".OBR")
                fs::copy_file(file.path(), folder.path() / file.path().filename());
        fs::resize_file(folder.path() / c.file, 20); // the head of the entry table and no more
        const std::string status = runOn(folder);
        const std::string log = folder.readText("zembra.log") + folder.readText("out.txt");
        const std::string name = fs::path(c.file).stem().string();
        if (c.needed) {
            EXPECT_EQ(status, "1\n") << log;
            EXPECT_NE(log.find("[FILE] Error: " + name + "\n"), std::string::npos) << log;
            EXPECT_NE(log.find("a file of the game is missing or damaged: " + name), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("[FADE] in"), std::string::npos) << log;
            EXPECT_NE(log.find("[SDL] Stopped by SIGTERM (signal 15): exit code 143\n"), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(folder.path() / "crash_log.txt"));
    }
}

} // namespace
