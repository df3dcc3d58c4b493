// The real program on a virtual X server, played through real X key events by xvfbPlay.sh: it
// reaches the game, the hero runs on the arrow key until the camera changes, F1 opens the options
// window, which holds the game still and takes its keys, and closes it, the hero runs on into the
// second room, F11 switches to full screen (the window covers the display, also without a window
// manager), and closing the window as a window manager does ends the program with exit code 0.
#include "support/chosenProcessNumber.h"
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(XvfbPlay, ThePlayerRunsThroughTheOptionsWindowIntoTheSecondRoomAndClosesTheWindow) {
    for (const char* tool : {"Xvfb", "xdotool", "python3"})
        if (!haveTool(tool))
            SKIP_WITHOUT_TOOL() << tool
                         << " is missing (scripts/install-deps installs it): the program is not played on a virtual X server";
    ScratchFolder folder;
    const std::string script = sourceDir() + "/tests/e2e/xvfbPlay.sh";
    // Within the entry's limit (tests/e2e/CMakeLists.txt), at the same pace: past it, the script is
    // stopped and its steps so far are shown.
    const CommandEnd result = runCommandWithin("bash " + shellQuoted(script) + " " + shellQuoted(ZEMBRA_PROGRAM) + " " +
                                                   shellQuoted(ZEMBRA_DEMO_DIR) + " " + shellQuoted(folder.path().string()),
                                               std::chrono::seconds(900));
    const std::string log = folder.readText("zembra.log");
    const std::string output = folder.readText("out.txt");
    const std::string report = "steps:\n" + folder.readText("steps.txt") + "log:\n" + log + "output:\n" + output;
    ASSERT_FALSE(result.pastLimit) << "still playing after " << result.granted.count() << " s\n" << report;
    ASSERT_EQ(result.status, 0) << report;
    EXPECT_EQ(folder.readText("status.txt"), "0\n") << report;

    // What the player did, in the order the log tells it.
    size_t at = 0;
    for (const char* line : {"[MENU] Title: the player pressed\n", "[MENU] Main menu: new game\n",
                             "[MENU] Hero chosen: ", "[MAIN] Start routine: floor 7 room 1, not interactive\n",
                             "[MAIN] Start routine: floor 0 room 0, play\n", "[MLOOP] Camera 0 of room 0 (floor camera 0)\n",
                             "[MLOOP] Camera 1 of room 0 (floor camera 1)\n", "[MLOOP] Options window opened (F1)\n",
                             "[MLOOP] Options window closed\n", "[MLOOP] Camera 0 of room 1 (floor camera 2)\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << report;
        at = found + 1;
    }
    // F11 switches to full screen, which no window manager makes here: the program covers the
    // display (640 x 480) with the window itself, and the log and the frames follow the window's real
    // size, the display's.
    std::string geometry = folder.readText("geometry.txt");
    ASSERT_FALSE(geometry.empty()) << report;
    geometry.pop_back();
    EXPECT_EQ(geometry, "640x480") << report;
    const size_t fullScreen = log.find("[SDL] Full screen on: the window's drawable is 640x480\n");
    EXPECT_NE(fullScreen, std::string::npos) << geometry << report;
    for (size_t at = log.find("[SDL] The window's drawable is ", fullScreen); at != std::string::npos;
         at = log.find("[SDL] The window's drawable is ", at + 1))
        EXPECT_EQ(log.compare(at, log.find('\n', at) - at, "[SDL] The window's drawable is 640x480"), 0) << report;
    // The keys held while the options window was open moved nothing: the second room came only after.
    EXPECT_GT(log.find("(floor camera 2)"), log.find("[MLOOP] Options window closed")) << report;
    // The close ends the program at once, in its words: after the line the log had before, the close,
    // and the quit's end as the log's last line.
    const std::string lastLine = folder.readText("lastLine.txt");
    ASSERT_FALSE(lastLine.empty());
    EXPECT_NE(log.find("\n" + lastLine + "[SDL] The window was asked to close: ending the program\n"), std::string::npos)
        << report;
    EXPECT_TRUE(log.ends_with("\n[SDL] Quit: exit code 0\n")) << report;
    for (const std::string& text : {log, output}) {
        EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << report;
        EXPECT_EQ(text.find("runtime error"), std::string::npos) << report;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "crash_log.txt"));
}

// The script ends what it started when it stops, and nothing else: its program, once ended, is
// reaped by the shell at once and its number goes to whatever process comes next when the numbers
// come round. Here a stand-in for the program ends while the script waits for its log; the script
// is held meanwhile, a process of the test's own takes the freed number, and the script is then
// stopped from outside (SIGTERM), which ends what it started.
TEST(XvfbPlay, WhenStoppedItEndsNoProcessThatTookTheNumberOfItsEndedProgram) {
    for (const char* tool : {"Xvfb", "python3"})
        if (!haveTool(tool))
            SKIP_WITHOUT_TOOL() << tool << " is missing (scripts/install-deps installs it): the script cannot start";
    const std::string why = processNumberUnchosenWhy();
    if (!why.empty())
        GTEST_SKIP() << why;
    bool taken = false, lost = false, survived = false;
    std::string steps;
    // The script may see its program's end before the test holds it: tried again then.
    for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
        ScratchFolder folder;
        folder.write("demo/A.PAK", "");
        folder.write("demo/A.OBR", "");
        folder.write("bin/standIn", "#!/bin/sh\necho $$ > standIn.part; mv standIn.part standIn\nexec sleep 3600\n");
        std::filesystem::permissions(folder.file("bin/standIn"), std::filesystem::perms::owner_all);
        std::filesystem::create_directories(folder.path() / "work");
        const std::string script = sourceDir() + "/tests/e2e/xvfbPlay.sh", standIn = folder.file("bin/standIn"),
                          demo = folder.file("demo"), work = folder.file("work");
        const pid_t shell = fork();
        if (shell == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execlp("bash", "bash", script.c_str(), standIn.c_str(), demo.c_str(), work.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(shell, 0);
        std::string number;
        waitPaced(std::chrono::seconds(60), [&] { return !(number = folder.readText("work/standIn")).empty(); });
        // The stand-in, held by its /proc folder: ended, then reaped by the shell.
        const int standInFolder = open(("/proc/" + std::to_string(std::atoi(number.c_str()))).c_str(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool reaped =
            standInFolder >= 0 && syscall(SYS_pidfd_send_signal, standInFolder, SIGKILL, nullptr, 0) == 0 &&
            waitPaced(std::chrono::seconds(30), [&] { return faccessat(standInFolder, "stat", F_OK, 0) != 0; },
                      std::chrono::milliseconds(1));
        kill(shell, SIGSTOP);
        siginfo_t ended{};
        const bool scriptRuns = waitid(P_PID, id_t(shell), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
        const pid_t taker = reaped && scriptRuns ? startSleeperAt(pid_t(std::atoi(number.c_str()))) : -1;
        if (standInFolder >= 0)
            close(standInFolder);
        taken = taker > 0;
        lost = reaped && scriptRuns && taker < 0;
        kill(shell, SIGTERM);
        kill(shell, SIGCONT);
        if (!waitPaced(std::chrono::seconds(60), [&] { return waitpid(shell, nullptr, WNOHANG) == shell; })) {
            kill(shell, SIGKILL);
            waitpid(shell, nullptr, 0);
        }
        steps = folder.readText("work/steps.txt");
        if (taker > 0) {
            survived = waitpid(taker, nullptr, WNOHANG) == 0;
            kill(taker, SIGKILL);
            waitpid(taker, nullptr, 0);
        }
    }
    if (lost)
        GTEST_SKIP() << "process numbers cannot be chosen here: other processes took the freed number first, three times";
    ASSERT_TRUE(taken) << "no process of the test's own could take the number of the script's ended program\n" << steps;
    EXPECT_TRUE(survived) << "the script ended the process that took the number of its ended program\n" << steps;
    EXPECT_NE(steps.find("stopped from outside"), std::string::npos) << steps;
}

} // namespace
