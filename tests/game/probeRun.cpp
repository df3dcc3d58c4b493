/*
 * Runs the probe as a child process and follows it from outside, through its log and its exit
 * status. Control narrows from startFramesOn, which adds the X server's settings, through
 * startWithGameFiles, which writes the files and catches the output, to startProbe, which builds
 * the environment and arguments and spawns. These return while the child still runs, so a caller
 * polls its progress with waitForLogLine and reaps it with waitForEnd.
 */
#include "probeRun.h"

#include "support/machinePace.h"
#include "support/pakWriter.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A file that cannot be opened reads as empty text, so waitForLogLine can poll before the log
// exists.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeStartOfGameFiles(const ScratchFolder& folder) {
    // Entries are numbered in the order they are added, so one put in the middle would shift those
    // after it.
    PakWriter resources;
    resources.addStored({0, 0, 0, 0});                    // 0: frame sprites
    resources.addStored({32, 0, 7, 1, 0, 0, 0, 8, 0, 0}); // 1: font
    resources.addStored({32, 0, 7, 1, 0, 0, 0, 8, 0, 0}); // 2: the fifth game's font
    resources.addStored(std::vector<uint8_t>(768, 0x20)); // 3: palette
    resources.writeTo(folder.file("OBR_RESS.PAK"));
    folder.write("PRIORITY.OBR", std::vector<uint8_t>{1, 1});
    folder.write("DEFINES.OBR", std::vector<uint8_t>(140, 0));
    PakWriter texts;
    const std::string line = "@1:A\r\n";
    texts.addStored(std::vector<uint8_t>(line.begin(), line.end()));
    texts.writeTo(folder.file("ENGLISH.PAK"));
}

pid_t startProbe(const ScratchFolder& folder, const std::string& mode, const StartOptions& start) {
    std::vector<std::string> environment = start.environment;
    environment.push_back("ZEMBRA_PROBE=" + mode);
    environment.push_back("XDG_DATA_HOME=" + folder.file("xdg"));
    auto replaced = [&](const std::string& entry) {
        // Names are compared up to and including the '=': "DISPLAY=:0" gives way to "DISPLAY=:5"
        // on 8 characters, while "DISPLAYS=1" stays. Each own entry needs its '=', as without one
        // zero characters are compared and everything matches.
        for (const std::string& own : environment)
            if (entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0)
                return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e))
            environment.emplace_back(*e);
    // Pointers are taken only now that the list is complete: a later insertion could move the
    // strings.
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = STARTUP_PROBE, dataFlag = "--data", folderPath = folder.path().string();
    std::string data = start.data.empty() ? folderPath : start.data;
    std::string starter = start.starter;
    std::vector<char*> argv = {program.data(), dataFlag.data(), data.data(), nullptr};
    if (!starter.empty())
        argv.insert(argv.begin(), starter.data());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The change of folder comes before the program is executed, so a relative starter or data
    // path is resolved in the scratch folder.
    posix_spawn_file_actions_addchdir_np(&actions, folderPath.c_str());
    if (start.output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, start.output, 1);
        posix_spawn_file_actions_adddup2(&actions, start.output, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // The child gets the signals' default handling and an empty mask, whatever the test runner has.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    // An ignored signal stays ignored through exec, so a runner ignoring SIGINT would otherwise
    // pass that on.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&stops, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    // Group 0 means a new group numbered as the child's pid; it counts only with the flag below.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | (start.ownGroup ? POSIX_SPAWN_SETPGROUP : 0));
    pid_t pid = -1;
    if (posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

bool waitForLogLine(const ScratchFolder& folder, const std::string& text, std::chrono::seconds alone, int count) {
    const auto seen = [&] {
        const std::string log = readText(folder.path() / "zembra.log");
        int found = 0;
        // Counting stops at the wanted number, so two wanted and three present still succeeds.
        for (size_t at = log.find(text); at != std::string::npos && found < count; at = log.find(text, at + 1))
            ++found;
        return found == count;
    };
    return waitPaced(alone, seen, std::chrono::milliseconds(20));
}

// Waits for the child's end; kills it and gives -1 when it is not over within a limit of `alone` at
// the machine's pace.
int waitForEnd(pid_t pid, std::chrono::seconds alone) {
    // The status is waitpid's raw one, to be read with WIFEXITED and the like: exit code 3 arrives
    // as 768. The pid must be a started child's, since -1 addresses every process in kill.
    int status = 0;
    if (waitPaced(
            alone, [&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(20)))
        return status;
    kill(pid, SIGKILL);
    // Waits for the killed child too, so no zombie is left.
    waitpid(pid, &status, 0);
    return -1;
}

pid_t startWithGameFiles(ScratchFolder& folder, const std::string& mode, StartOptions start) {
    writeStartOfGameFiles(folder);
    folder.write("PERE.PAK", std::string());
    // If this fails, the -1 sends the output to the null device.
    const int terminal = open(folder.file("terminal.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    start.output = terminal;
    const pid_t pid = startProbe(folder, mode, start);
    // The child has its own duplicates, so closing this one does not cut its output.
    close(terminal);
    return pid;
}

pid_t startFramesOn(const std::string& display, ScratchFolder& folder, const std::string& mode,
                    const std::vector<std::string>& more, const std::string& starter) {
    StartOptions start;
    start.environment = more; // first: a setting of the caller's stands in place of one of these
    for (const char* setting : {"SDL_VIDEODRIVER=x11", "LIBGL_ALWAYS_SOFTWARE=1", "DBUS_SESSION_BUS_ADDRESS=disabled:"})
        start.environment.emplace_back(setting);
    start.environment.push_back("DISPLAY=" + display);
    start.starter = starter;
    return startWithGameFiles(folder, mode, start);
}
