// Starting programs beside the launcher: the game program, in its own process in the game's
// working folder, and the desktop's opener for a web address; each with its arguments as separate
// strings (no command line to quote), nothing inherited but the standard streams, and no wait: the
// launcher closes and the game runs on, the opener ends when the browser has the address.
#include "launcher/gameFolders.h"

#include "launcher/launcherFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const gameProgramName = "Zembra";
std::string programFolderForTests; // interface thread only

// What stands between the launcher's own state and the new program: the launcher's signal
// handlers end with the exec, but a blocked signal or an ignored one would stay so in the game.
void resetSignals(posix_spawnattr_t& attributes) {
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// The process itself (a name without a folder is looked for on the search path); 0 with its id in
// `child`, or the error number of the failed spawn.
int spawnProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& workingFolder,
                 pid_t& child) {
    std::vector<std::string> argvTexts{program.string()};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvTexts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    int error = 0;
    if (!workingFolder.empty())
        error = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // The launcher's files, window and sockets are none of the game's business.
    if (error == 0)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    resetSignals(attributes);
    child = 0;
    if (error == 0)
        error = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}


} // namespace

void setGameProgramFolderForTests(const std::string& folder) { programFolderForTests = folder; }

std::vector<std::string> buildGameArguments(const LauncherSettings& settings, const std::string& gameName) {
    std::vector<std::string> arguments{"--game", gameName, settings.debugMode ? "--debug" : "--final"};
    if (!settings.gamedataLanguage.empty()) {
        arguments.push_back("--lang");
        arguments.push_back(settings.gamedataLanguage);
    }
    return arguments;
}

int startGame(const LauncherSettings& settings, const std::string& gameName) {
    const std::string launcherFolder = programFolderForTests.empty() ? getLauncherFolder() : programFolderForTests;
    // Absolute: the child enters the working folder before it starts the program.
    std::error_code ec;
    fs::path program = fs::path(launcherFolder) / gameProgramName;
    program = fs::absolute(program, ec);
    if (ec || !existsAt(program)) {
        launcherLog("ERROR: %s not found in %s", gameProgramName, launcherFolder);
        return 1;
    }
    const std::vector<std::string> arguments = buildGameArguments(settings, gameName);
    std::string argumentsText;
    for (const std::string& argument : arguments)
        argumentsText += (argumentsText.empty() ? "" : " ") + argument;

    const std::string& dataFolder = settings.dataFolders[folderKindOrvane];
    const DataFolderInfo info = describeDataFolder(dataFolder);
    // No data folder at all: the game starts where the launcher runs and says what it misses.
    const fs::path workingFolder = info.found ? info.workingFolder : fs::path(dataFolder);
    launcherLog("Starting %s %s (working folder %s%s)", gameProgramName, argumentsText, workingFolder,
                info.storeInstall ? ", GOG installation"
                : info.cdImage    ? ", the player's CD image"
                                  : "");

    pid_t child = 0;
    if (const int error = spawnProgram(program, arguments, workingFolder, child); error != 0) {
        launcherLog("ERROR: could not start %s (error %d: %s)", program, error, std::strerror(error));
        return 2;
    }
    launcherLog("%s started", gameProgramName);
    return 0;
}

void openWebAddress(const char* what, const std::string& address) {
    static const char* const opener = "xdg-open";
    pid_t child = 0;
    if (const int error = spawnProgram(opener, {address}, fs::path(), child); error != 0) {
        launcherLog("ERROR: Could not open %s: %s: %s could not be started (%s)", what, address, opener, std::strerror(error));
        return;
    }
    // The opener tells by its exit whether the address found a browser; it is waited for on a thread
    // of its own, which also leaves no ended process behind.
    std::thread([what = std::string(what), address, child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            launcherLog("ERROR: Could not open %s: %s: %s ended with exit code %d", what, address, opener, WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            launcherLog("ERROR: Could not open %s: %s: %s ended by signal %d", what, address, opener, WTERMSIG(status));
    }).detach();
}
