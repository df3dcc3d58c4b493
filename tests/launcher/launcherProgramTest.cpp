// Runs of the built launcher program, each from a copy in a folder of its own, with the user's data
// folder in the scratch folder. The tests wait on what the log shows, not on the clock.
#include "launcherTestKit.h"
#include "support/desktopSession.h"
#include "support/endedProcess.h"
#include "support/preloadedFileLocks.h"
#include "support/logCapture.h"
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/virtualDisplay.h"
#include "support/xConnectionCutter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

namespace fs = std::filesystem;
extern char** environ;

namespace {

std::string readTextAt(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of the program in <scratch>/program, with XDG_DATA_HOME at <scratch>/xdg.
struct LauncherRun {
    ScratchFolder scratch;
    fs::path program = scratch.path() / "program";
    std::string files; // where its files go
    pid_t pid = -1;

    explicit LauncherRun(bool portable) {
        fs::create_directories(program);
        fs::copy_file(LAUNCHER_PROGRAM, program / "ZembraLauncher");
        if (portable)
            fs::create_directories(program / "UserData");
        files = portable ? program.string() : (scratch.path() / "xdg" / "Zembra").string();
    }
    ~LauncherRun() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string log() const { return readTextAt(fs::path(files) / "launcher.log"); }

    // What it wrote to standard error (the terminal it was started from).
    std::string terminal() const { return readTextAt(scratch.path() / "terminal.txt"); }

    // Started with the test's environment less the variables named in `without`, and with those
    // given in `with` ("NAME=value").
    void start(const std::vector<std::string>& without = {}, const std::vector<std::string>& with = {}) {
        std::vector<std::string> environment = {"XDG_DATA_HOME=" + (scratch.path() / "xdg").string()};
        environment.insert(environment.end(), with.begin(), with.end());
        auto removed = [&](const std::string& entry) {
            if (entry.rfind("XDG_DATA_HOME=", 0) == 0)
                return true;
            for (const std::string& name : without)
                if (entry.rfind(name + "=", 0) == 0)
                    return true;
            for (const std::string& given : with)
                if (entry.rfind(given.substr(0, given.find('=') + 1), 0) == 0)
                    return true;
            return false;
        };
        for (char** e = environ; *e; ++e)
            if (!removed(*e))
                environment.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string path = (program / "ZembraLauncher").string();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, scratch.path().c_str());
        const std::string terminalFile = (scratch.path() / "terminal.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, terminalFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, stops;
        sigemptyset(&none);
        sigemptyset(&stops);
        sigaddset(&stops, SIGTERM);
        sigaddset(&stops, SIGINT);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &stops);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // Started on the X server of the display, with the software GL driver and no session bus.
    void startOnDisplay(const std::string& display) {
        start({}, {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    }
    // Waits until the log holds the text, or the program ended, or a generous limit passed (at the
    // machine's pace).
    bool waitForLog(const std::string& text) {
        for (PacedLimit limit(std::chrono::seconds(120)); !limit.expired();) {
            if (log().find(text) != std::string::npos)
                return true;
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return log().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits for the program's own end, within a generous limit at the machine's pace: its wait
    // status, or -1 (it is then killed) when it did not end.
    int waitForEnd() {
        int status = 0;
        for (PacedLimit limit(std::chrono::seconds(120)); !limit.expired();) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // The exit code after the signal; -1 when it did not end normally.
    int stopWith(int signal) {
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

} // namespace

TEST(LauncherProgram, AFirstRunInAnEmptyFolderEndsCleanlyOnSigterm) {
    for (int signal : {SIGTERM, SIGINT}) {
        LauncherRun run(false);
        run.start();
        ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
        EXPECT_EQ(run.stopWith(signal), 0) << run.log();
        const std::string log = run.log();
        EXPECT_TRUE(std::regex_search(log, std::regex("^=== Launcher started [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\n")))
            << log;
        for (const char* line : {"\nlauncher.cfg not found, using defaults\n", "\nVersion 1.0.4\n"})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_NE(log.find("\nUserData ready: " + run.files + "/UserData\n"), std::string::npos) << log;
        EXPECT_TRUE(log.size() > 16 && log.substr(log.size() - 16) == "Launcher closed\n") << log;
        const std::string settings = readTextAt(fs::path(run.files) / "launcher.cfg");
        EXPECT_TRUE(std::regex_match(settings, std::regex("# Orvane: Newlume - launcher settings\n"
                                                          "ui\\.language = en\n"
                                                          "orvane\\.dataFolder = \"\"\n"
                                                          "debugMode = 0\n"
                                                          "window\\.width = [0-9]+\n"
                                                          "window\\.height = [0-9]+\n"
                                                          "window\\.maximized = 0\n")))
            << settings;
        EXPECT_EQ(std::distance(fs::directory_iterator(run.files + "/UserData/Orvane"), fs::directory_iterator()), 7);
        // The program's own folder is left as it was.
        EXPECT_EQ(std::distance(fs::directory_iterator(run.program), fs::directory_iterator()), 1);
    }
}

// Without a display (no X server, no Wayland, no driver asked for) the windowing library would fall
// back on its offscreen driver without a word and the launcher would run unseen for ever: it ends
// with exit code 1 and says why on the terminal, as the game does. The tests' own offscreen driver,
// asked for by name, keeps working (every other test here).
TEST(LauncherProgram, WithoutADisplayItSaysWhyAndEndsWithOne) {
    LauncherRun run(false);
    run.start({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
    const int status = run.waitForEnd();
    ASSERT_NE(status, -1) << "still running\n" << run.log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << run.log();
    const std::string why = "could not create the window: no display was found (neither an X server nor Wayland answered)";
    EXPECT_NE(run.log().find("\nERROR: " + why + "\n"), std::string::npos) << run.log();
    EXPECT_EQ(run.log().find("\nWindow "), std::string::npos) << run.log();
    // The windowing library may say something of its own first.
    const std::string said = "ZembraLauncher: " + why + "\nThe launcher needs a display: start it in a desktop session. Log: " +
                             run.files + "/launcher.log\n";
    const std::string terminal = run.terminal();
    EXPECT_TRUE(terminal.size() >= said.size() && terminal.substr(terminal.size() - said.size()) == said) << terminal;
}

// The X server going away while the launcher runs (its files check may still be running on its
// thread) ends it as it ends the game: the log's last line names the lost connection, the terminal
// says why, exit code 1; not Xlib's exit, whose static destructors would meet the check's thread.
TEST(LauncherProgram, LosingTheXServerEndsItWithALogLine) {
    VirtualDisplay server;
    if (!server.start())
        SKIP_WITHOUT_TOOL() << "Xvfb is missing (scripts/install-deps installs it), or it did not start";
    LauncherRun run(false);
    run.start({}, {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1",
                   "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
    server.stop();
    const int status = run.waitForEnd();
    ASSERT_NE(status, -1) << "still running after the X server ended\n" << run.log();
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << run.log();
    EXPECT_EQ(WEXITSTATUS(status), 1) << run.log();
    const std::string log = run.log(), end = "FATAL: The connection to the X server " + server.display + " was lost\n";
    EXPECT_TRUE(log.size() >= end.size() && log.substr(log.size() - end.size()) == end) << log;
    const std::string said = "ZembraLauncher: lost the connection to the display " + server.display +
                             "\nIts X server ended or could no longer be reached; start the launcher again once the display "
                             "is back. Log: " + run.files + "/launcher.log\n";
    EXPECT_EQ(run.terminal(), said);
}

// The launcher on a display whose server goes away at a point of its talk with it (the cutter's
// point): the same end as any loss of the server, in the launcher's words.
void expectTheLostServersEndWhenCutAt(const std::string& extension) {
    VirtualDisplay server;
    if (!server.start())
        SKIP_WITHOUT_TOOL() << "Xvfb is missing (scripts/install-deps installs it), or it did not start";
    XConnectionCutter cutter;
    ASSERT_TRUE(cutter.start(server.display, extension));
    LauncherRun run(false);
    run.startOnDisplay(cutter.display);
    const int status = run.waitForEnd();
    ASSERT_NE(status, -1) << "still running after its connection was cut\n" << run.log();
    EXPECT_TRUE(cutter.cut());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << run.log() << run.terminal();
    EXPECT_EQ(WEXITSTATUS(status), 1) << run.log();
    EXPECT_EQ(lastLineOf(run.log()), "[SDL] FATAL: The connection to the X server " + cutter.display + " was lost\n") << run.log();
    EXPECT_EQ(run.terminal(), "ZembraLauncher: lost the connection to the display " + cutter.display +
                                  "\nIts X server ended or could no longer be reached; start the launcher again once the "
                                  "display is back. Log: " + run.files + "/launcher.log\n");
}

// The X server lost while the windowing library opens its connection (cut as the library sends its
// first request, every time at that point): the same end in the launcher's words.
TEST(LauncherProgram, LosingTheXServerWhileTheLibraryConnectsEndsItWithALogLine) { expectTheLostServersEndWhenCutAt(""); }

// The X server lost while the launcher makes its window: cut as the GL driver, making the renderer's
// context, asks the server for its shared-memory extension. The driver then faults on the answer it
// did not get; that fault is the loss, and ends the launcher as the loss does, not as a crash.
TEST(LauncherProgram, LosingTheXServerWhileItMakesItsWindowEndsItWithALogLine) { expectTheLostServersEndWhenCutAt("MIT-SHM"); }

// Another program has the server close the launcher's connection (xkill, xdotool windowkill: a
// desktop's force quit) while the server runs on: it says that, not that the X server was lost.
TEST(LauncherProgram, AConnectionClosedByAnotherProgramIsNotToldAsALostServer) {
    if (!haveTool("Xvfb") || !haveTool("xdotool") || !haveTool("xkill"))
        SKIP_WITHOUT_TOOL() << "Xvfb, xdotool or xkill is missing (scripts/install-deps installs them)";
    for (const char* tool : {"xdotool", "xkill"}) {
        SCOPED_TRACE(tool);
        VirtualDisplay server;
        LauncherRun run(false);
        ASSERT_TRUE(server.start());
        run.startOnDisplay(server.display);
        ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
        ASSERT_FALSE(server.killClientOf(run.pid, tool).empty());
        const int status = run.waitForEnd();
        const std::string log = run.log();
        ASSERT_NE(status, -1) << "still running after its connection was closed\n" << log;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
        EXPECT_EQ(WEXITSTATUS(status), 1) << log;
        EXPECT_TRUE(server.takesClients());
        EXPECT_EQ(lastLineOf(log), "[SDL] FATAL: The connection to the X server " + server.display +
                                       " was closed by another program; the server runs on\n")
            << log;
        EXPECT_EQ(run.terminal(), "ZembraLauncher: its connection to the display " + server.display +
                                      " was closed by another program\nThe X server runs on: a tool or a desktop's force "
                                      "quit (xkill) ended the connection; start the launcher again. Log: " +
                                      run.files + "/launcher.log\n");
    }
}

// A fault of the launcher's ended as a fault does (the sanitizer's report, or the system's end by the
// signal), not as a lost X server.
void expectAFaultsEnd(int status, const LauncherRun& run) {
    const std::string log = run.log(), said = run.terminal();
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) || said.find("SEGV") != std::string::npos)
        << status << "\n" << log << said;
    EXPECT_EQ((log + said).find("lost"), std::string::npos) << log << said;
}

// Over ssh's X forwarding (a stand-in here: a forwarder that closes at once a connection without its
// cookie, as ssh does), a fault of the launcher's is a fault, and a connection that another program
// had the server close is told so; no connection is tried without the display's cookie.
TEST(LauncherProgram, OverAForwardedDisplayItsEndsAreToldAsTheyAre) {
    if (!haveTool("Xvfb") || !haveTool("xdotool"))
        SKIP_WITHOUT_TOOL() << "Xvfb or xdotool is missing (scripts/install-deps installs them)";
    for (const bool fault : {true, false}) {
        SCOPED_TRACE(fault ? "SIGSEGV" : "xdotool windowkill");
        VirtualDisplay server;
        ASSERT_TRUE(server.start());
        LauncherRun run(false);
        XForwarder forwarder;
        const std::string authority = (run.scratch.path() / "authority").string();
        ASSERT_TRUE(forwarder.start(server.display, authority));
        run.start({}, {"DISPLAY=" + forwarder.display, "XAUTHORITY=" + authority, "SDL_VIDEODRIVER=x11",
                       "LIBGL_ALWAYS_SOFTWARE=1", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
        ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
        if (fault)
            kill(run.pid, SIGSEGV);
        else
            ASSERT_FALSE(server.killClientOf(run.pid, "xdotool").empty());
        const int status = run.waitForEnd();
        ASSERT_NE(status, -1) << "still running\n" << run.log();
        EXPECT_EQ(forwarder.rejected(), 0) << "a connection without the display's cookie";
        if (fault) {
            expectAFaultsEnd(status, run);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << run.log();
            EXPECT_EQ(lastLineOf(run.log()), "[SDL] FATAL: The connection to the X server " + forwarder.display +
                                                 " was closed by another program; the server runs on\n")
                << run.log();
        }
    }
}

// A fault while the X server is alive but stopped (a debugger, a GPU reset or a swap storm stops
// it): its silence is no end, and the fault ends as a fault.
TEST(LauncherProgram, AFaultWhileTheXServerIsStoppedIsNoLostServer) {
    VirtualDisplay server;
    if (!server.start())
        SKIP_WITHOUT_TOOL() << "Xvfb is missing (scripts/install-deps installs it), or it did not start";
    LauncherRun run(false);
    run.startOnDisplay(server.display);
    ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
    kill(server.process, SIGSTOP);
    kill(run.pid, SIGSEGV);
    const int status = run.waitForEnd(); // the server stays stopped until the launcher has ended
    kill(server.process, SIGCONT);
    ASSERT_NE(status, -1) << "still running\n" << run.log();
    expectAFaultsEnd(status, run);
}

// Another program destroys the launcher's window: the refused request and its error in the log's last
// line, the reason on the terminal, exit code 1 through the launcher's end; not Xlib's "X Error of
// failed request" and its exit, whose static destructors could meet a thread still running (an
// abort).
TEST(LauncherProgram, DestroyingItsWindowFromOutsideEndsItWithALogLine) {
    if (!haveTool("Xvfb") || !haveTool("xdotool"))
        SKIP_WITHOUT_TOOL() << "Xvfb or xdotool is missing (scripts/install-deps installs them)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start());
    LauncherRun run(false);
    run.start({}, {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1",
                   "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
    const std::string window = server.destroyWindowOf(run.pid);
    ASSERT_FALSE(window.empty());
    const int status = run.waitForEnd();
    const std::string log = run.log(), said = run.terminal();
    ASSERT_NE(status, -1) << "still running after its window was destroyed\n" << log;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 1) << log << said;
    EXPECT_TRUE(endsWithDestroyedWindowLine(log, window)) << window << "\n" << log;
    EXPECT_TRUE(said.rfind("ZembraLauncher: its window was destroyed by another program (X error Bad", 0) == 0) << said;
    EXPECT_TRUE(said.size() > 14 && said.substr(said.size() - 14) == "/launcher.log\n") << said;
    EXPECT_EQ(said.find("X Error of failed request"), std::string::npos) << said;
}

// A display and the desktop's scale (its Xft.dpi).
struct DisplayScale {
    int width, height, dpi;
};

std::string displayScaleName(const testing::TestParamInfo<DisplayScale>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "at" + std::to_string(info.param.dpi) +
           "dpi";
}

class LauncherAtEachScale : public testing::TestWithParam<DisplayScale> {};

// With a window manager, the launcher's window with the frame round it fits the display's usable
// area, as the game's does, at every desktop scale (a typing slip's 1440 for 144 too) and on a small
// display: the manager puts the frame's corner where the window is asked to be. A manager that moves
// it right after the launcher placed it, its foot now under the display's edge, has it fitted again.
// The window system's tools are the judges. Each scale is a CTest entry of its own.
TEST_P(LauncherAtEachScale, TheWindowWithItsFrameIsOnTheDisplay) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xrdb"})
        if (!haveTool(tool))
            SKIP_WITHOUT_TOOL() << tool << " is missing (scripts/install-deps installs it)";
    const DisplayScale d = GetParam();
    VirtualDisplay server;
    ASSERT_TRUE(server.start(d.width, d.height));
    ASSERT_TRUE(server.startWindowManager()); // its connection keeps the resources on the server
    ASSERT_EQ(runCommand("echo 'Xft.dpi: " + std::to_string(d.dpi) + "' | DISPLAY=" + server.display + " xrdb -nocpp -load"), 0);
    LauncherRun run(false);
    run.start({}, {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1",
                   "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    // Its manager moves it half off the display as soon as it is shown.
    EXPECT_FALSE(server.moveOnceShown(run.pid, true, 0, d.height / 2, std::chrono::seconds(120)).id.empty()) << run.log();
    ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
    // Judged once the launcher tells it has settled, however slow its passes.
    ASSERT_TRUE(run.waitForLog("[SDL] The window has settled at ")) << run.log();
    const FramedWindow window = server.settledFramedWindow(run.pid, std::chrono::seconds(60));
    EXPECT_GT(window.top, 0) << "the manager puts a title bar on the window\n" << window.told;
    EXPECT_TRUE(window.isOnScreen(d.width, d.height)) << window.told << run.log();
    EXPECT_TRUE(run.waitForLog("The window has settled at " + std::to_string(window.x) + "," + std::to_string(window.y) + ":"))
        << window.told << run.log();
    EXPECT_EQ(run.stopWith(SIGTERM), 0) << run.log();
}

INSTANTIATE_TEST_SUITE_P(EachScale, LauncherAtEachScale,
                         testing::Values(DisplayScale{1280, 800, 144}, DisplayScale{1280, 800, 1440},
                                         DisplayScale{1366, 768, 192}, DisplayScale{1920, 1080, 288}, DisplayScale{800, 600, 96}),
                         displayScaleName);

class LauncherOnEachDisplay : public testing::TestWithParam<std::pair<int, int>> {};

// A frame that comes later (a manager started after the launcher): the window, as large as the
// display lets it be, is fitted again. Once it has settled there, the user drags it half off the
// display: it stays there, a move the user makes once it has settled being the user's. Each display
// is a CTest entry of its own.
TEST_P(LauncherOnEachDisplay, AFrameThatComesLateIsFittedAndTheUsersMoveAfterItKept) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
        if (!haveTool(tool))
            SKIP_WITHOUT_TOOL() << tool << " is missing (scripts/install-deps installs it)";
    {
        const std::pair<int, int> d = GetParam();
        SCOPED_TRACE(std::to_string(d.first) + "x" + std::to_string(d.second) + " with the manager started late");
        VirtualDisplay server;
        ASSERT_TRUE(server.start(d.first, d.second));
        LauncherRun run(true);
        std::ofstream(run.program / "launcher.cfg") << "window.width = 5000\nwindow.height = 5000\n";
        run.start({}, {"DISPLAY=" + server.display, "SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1",
                       "DBUS_SESSION_BUS_ADDRESS=disabled:"});
        ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
        const FramedWindow unframed = server.settledFramedWindow(run.pid, std::chrono::seconds(60));
        EXPECT_TRUE(unframed.isOnScreen(d.first, d.second)) << unframed.told;
        ASSERT_TRUE(server.startWindowManager());
        FramedWindow window = server.settledFramedWindow(run.pid, std::chrono::seconds(60));
        EXPECT_GT(window.top, 0) << "the manager puts a title bar on the window\n" << window.told;
        EXPECT_TRUE(window.isOnScreen(d.first, d.second)) << window.told << run.log();
        // Settled where its manager framed it.
        EXPECT_TRUE(run.waitForLog("The window has settled at " + std::to_string(window.x) + "," + std::to_string(window.y) + ":"))
            << window.told << run.log();
        const int y = d.second - window.height / 2;
        EXPECT_TRUE(server.moveFrameTo(window, window.x - window.left, y));
        window = server.settledFramedWindow(run.pid, std::chrono::seconds(60));
        EXPECT_EQ(window.y - window.top, y) << "where the user put it\n" << window.told << run.log();
        EXPECT_FALSE(window.isOnScreen(d.first, d.second)) << window.told;
        EXPECT_EQ(run.stopWith(SIGTERM), 0) << run.log();
    }
}

INSTANTIATE_TEST_SUITE_P(EachDisplay, LauncherOnEachDisplay, testing::Values(std::pair{1280, 800}, std::pair{1366, 768}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

// What a desktop does while the launcher runs, at 192 dpi where its window is nearly as tall as the
// usable area: its window manager crashes and its session starts it again, three times (the manager
// then frames the window anew where it was, which moves it down by its title bar), and, once the user
// has dragged the window, a panel comes that keeps 40 rows at the screen's foot. Each time the
// window, with the frame the X server has round it, is whole in the usable area; the place the
// launcher chose is the middle of it, and the place the log says the window settled at is the one
// the server has. The window system's tools are the judges.
TEST(LauncherProgram, TheWindowStaysWholeInTheUsableAreaWhenItsManagerRestartsOrAPanelComes) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xrdb"})
        if (!haveTool(tool))
            SKIP_WITHOUT_TOOL() << tool << " is missing (scripts/install-deps installs it)";
    const int width = 1366, height = 768, panelRows = 40;
    VirtualDisplay server;
    ASSERT_TRUE(server.start(width, height));
    ASSERT_EQ(runCommand("echo 'Xft.dpi: 192' | DISPLAY=" + server.display + " xrdb -nocpp -load"), 0);
    ScratchFolder managerFolder;
    DesktopManager manager(server, ManagerKind::Openbox, DESKTOP_STAND_IN, managerFolder.path().string());
    ASSERT_TRUE(manager.start()) << manager.trouble();
    LauncherRun run(false);
    run.startOnDisplay(server.display);
    ASSERT_TRUE(run.waitForLog("The window has settled at ")) << run.log();
    FramedWindow::Area area{0, 0, width, height};
    size_t userPlaceAt = std::string::npos; // the log's length when the user dragged the window
    const auto settledLineIsTrue = [&](const FramedWindow& w) {
        int x = 0, y = 0;
        if (!lastSettledPlace(run.log(), userPlaceAt == std::string::npos ? 0 : userPlaceAt, &x, &y))
            return userPlaceAt != std::string::npos;
        return x == w.x && y == w.y;
    };
    const auto expectWhole = [&](const std::string& what, const std::function<bool(const FramedWindow&)>& came) {
        SCOPED_TRACE(what);
        const bool chosenByTheLauncher = userPlaceAt == std::string::npos;
        const FramedWindow w = windowOnceItHolds(server, run.pid, [&](const FramedWindow& read) {
            return came(read) && read.isWithin(area) && (!chosenByTheLauncher || read.isInTheMiddleOf(area)) &&
                   settledLineIsTrue(read);
        });
        const std::string told = w.told + describeArea(area) + run.log();
        EXPECT_TRUE(came(w)) << "the change did not come\n" << told << manager.trouble();
        EXPECT_TRUE(w.isWithin(area)) << "not whole in the usable area\n" << told;
        EXPECT_TRUE(!chosenByTheLauncher || w.isInTheMiddleOf(area)) << "not in the middle of the usable area\n" << told;
        EXPECT_TRUE(settledLineIsTrue(w)) << "the log names another place\n" << told;
        return w;
    };
    const auto framed = [&](const FramedWindow& w) { return w.frame != w.id && !server.isMarked(w.frame); };
    FramedWindow window = expectWhole("at start", framed);
    for (int time = 1; time <= 3 && window.isWithin(area); ++time) {
        server.markWindow(window.frame);
        EXPECT_TRUE(manager.crashAndStartAgain()) << manager.trouble();
        window = expectWhole("its manager crashed and started again, time " + std::to_string(time), framed);
    }
    // The user drags it to the top of the screen, whole; then the panel comes.
    EXPECT_TRUE(server.moveFrameTo(window, (width - window.left - window.width - window.right) / 4, 0));
    window = windowOnceItHolds(server, run.pid, [](const FramedWindow& w) { return w.y == w.top; });
    EXPECT_TRUE(window.isWithin(area)) << "the drag\n" << window.told;
    userPlaceAt = run.log().size();
    DockPanel panel;
    EXPECT_TRUE(panel.start(server, DESKTOP_STAND_IN, panelRows));
    area.height = height - panelRows;
    expectWhole("a panel came", [&](const FramedWindow&) { return server.workArea().height == area.height; });
    EXPECT_EQ(run.stopWith(SIGTERM), 0) << run.log();
}

TEST(LauncherProgram, APortableCopyKeepsItsFilesBesideItAndReadsItsSettings) {
    LauncherRun run(true);
    std::ofstream(run.program / "launcher.cfg") << ("ui.language = fr\nwindow.width = 5000\nwindow.height = 100\n"
                                                         "orvane.dataFolder = \"\"\n");
    run.start();
    ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
    EXPECT_EQ(run.stopWith(SIGTERM), 0) << run.log();
    const std::string log = run.log();
    EXPECT_NE(log.find("\nLoaded launcher.cfg: ui.language=fr orvane.dataFolder=\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nUserData ready: " + fs::canonical(run.program).string() + "/UserData\n"), std::string::npos) << log;
    // The offscreen display is 1024 x 768: 95 % of its width, and the smallest height.
    EXPECT_NE(log.find("\nWindow 972 x 520, "), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(run.scratch.path() / "xdg"));
    EXPECT_NE(readTextAt(run.program / "launcher.cfg").find("\nui.language = fr\n"), std::string::npos);
}

// On an NFS share, where an exclusive lock needs a descriptor open for writing, a start takes its
// locks as on a local disk: it removes what a save of its settings killed two hours ago left, and
// the last update's leftovers. Where the share has no locks at all, it says so once, keeps that
// temporary (only its age could tell it from one being written) and leaves the update alone, saying
// why.
TEST(LauncherProgram, OnANetworkShareItsLocksWorkWhereverTheShareHasThem) {
    for (const FileLocks kind : {FileLocks::WritersOnly, FileLocks::Missing}) {
        SCOPED_TRACE(fileLocksName(kind));
        const bool locks = kind != FileLocks::Missing;
        LauncherRun run(false);
        const std::string left = "launcher.cfg.tmp." + std::to_string(endedProcessId()) + ".0";
        fs::create_directories(run.files);
        std::ofstream(fs::path(run.files) / left) << "part of a save";
        const std::time_t twoHoursAgo = std::time(nullptr) - 2 * 60 * 60;
        const timespec times[2] = {{twoHoursAgo, 0}, {twoHoursAgo, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (fs::path(run.files) / left).c_str(), times, 0), 0);
        fs::create_directories(run.program / "Update" / "old");
        std::ofstream(run.program / "Update" / "old" / "ZembraLauncher") << "old launcher";

        const PreloadedFileLocks preloaded(kind, FILE_LOCK_PRELOAD, run.scratch.file("preloaded.txt"));
        run.start({}, preloaded.environment);
        ASSERT_TRUE(run.waitForLog("\nWindow ")) << run.log();
        EXPECT_EQ(run.stopWith(SIGTERM), 0) << run.log();
        ASSERT_TRUE(preloaded.loaded()) << "the file-lock library was not preloaded into the launcher:\n" << run.terminal();
        const std::string log = run.log();
        EXPECT_EQ(countOf(log, "File locks are not available"), locks ? 0 : 1) << log;
        EXPECT_EQ(countOf(log, "\nRemoved " + left + ", left by a save of launcher.cfg that was cut off\n"), locks ? 1 : 0)
            << log;
        EXPECT_EQ(fs::exists(fs::path(run.files) / left), !locks);
        EXPECT_EQ(countOf(log, "\nUpdate: leftovers of the last update removed\n"), locks ? 1 : 0) << log;
        EXPECT_EQ(countOf(log, "\nUpdate: ERROR: cannot lock " + fs::canonical(run.program).string() +
                                   "/zembra.lock: No locks available: its files and the program files are left alone\n"),
                  locks ? 0 : 1)
            << log;
        EXPECT_EQ(fs::exists(run.program / "Update"), !locks);
    }
}
