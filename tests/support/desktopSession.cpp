#include "support/desktopSession.h"

#include "support/machinePace.h"
#include "support/scratchFolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <X11/Xlib.h>
#include <vector>

namespace {

// Starts a program on the display with the variables given ("NAME=value") added to the test's; its
// standard output comes to *output when asked, else goes with its errors to the null device.
pid_t startOn(const std::string& display, std::vector<std::string> arguments, const std::vector<std::string>& variables,
              int* output) {
    int ends[2] = {-1, -1};
    if (output && pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(output ? ends[1] : quiet, 1);
        dup2(quiet, 2);
        setenv("DISPLAY", display.c_str(), 1);
        for (const std::string& variable : variables)
            putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (output) {
        close(ends[1]);
        *output = pid > 0 ? ends[0] : -1;
        if (pid <= 0)
            close(ends[0]);
    }
    return pid;
}

// Waits for the "ready" line a stand-in writes; false when it ended or did not write it in time.
bool readyLine(int output) {
    std::string line;
    for (PacedLimit limit(std::chrono::seconds(30)); line.find('\n') == std::string::npos;) {
        pollfd wait{output, POLLIN, 0};
        if (poll(&wait, 1, 100) == 1) {
            char c = 0;
            if (read(output, &c, 1) != 1)
                return false; // it ended
            line += c;
        } else if (limit.expired()) {
            return false;
        }
    }
    return line == "ready\n";
}

// Ends a process and waits for its end: SIGTERM, then SIGKILL when it is still there after a while.
void endProcess(pid_t pid, int signal = SIGTERM) {
    if (pid <= 0)
        return;
    kill(pid, signal);
    if (!waitPaced(
            std::chrono::seconds(10), [pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::milliseconds(10))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Openbox's themes: the second's frame has wider sides and a lower title bar, so that a window with
// its frame is no taller in it than in the first (the title's height follows the system's font).
constexpr const char* themes[2][2] = {
    {"Thin", "border.width: 1\npadding.width: 3\npadding.height: 3\n"},
    {"Thick", "border.width: 2\npadding.width: 3\npadding.height: 1\n"},
};

void writeOpenboxConfiguration(const std::string& folder, bool otherTheme) {
    namespace fs = std::filesystem;
    for (const auto& theme : themes) {
        const fs::path at = fs::path(folder) / "data" / "themes" / theme[0] / "openbox-3";
        fs::create_directories(at);
        std::ofstream(at / "themerc") << theme[1]
                                      << "window.handle.width: 0\nwindow.client.padding.width: 0\n"
                                         "window.client.padding.height: 0\n";
    }
    // Super+F12 takes the focused window's decorations away, and the border with them.
    std::ofstream(fs::path(folder) / "rc.xml") << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                                                  "<theme><name>"
                                               << themes[otherTheme ? 1 : 0][0]
                                               << "</name><keepBorder>no</keepBorder></theme><keyboard><keybind key=\"W-F12\">"
                                                  "<action name=\"ToggleDecorations\"/></keybind></keyboard></openbox_config>\n";
}

// icewm as it comes, without its task bar (the tests bring their own panels) and with nothing of the
// user's.
void writeIcewmConfiguration(const std::string& folder) {
    std::ofstream(std::filesystem::path(folder) / "preferences") << "ShowTaskBar=0\n";
}

// Whether the manager is one of the stand-ins (support/desktop/desktopStandIn.cpp).
bool standsIn(ManagerKind kind) { return kind == ManagerKind::TellsItsFrame || kind == ManagerKind::TellsNoFrame; }

// Whether a window manager takes the screen's structure requests (twm names no window of its own).
bool redirectsTheRoot(const VirtualDisplay& server) {
    Display* connection = XOpenDisplay(server.display.c_str());
    if (!connection)
        return false;
    XWindowAttributes root;
    const bool taken = XGetWindowAttributes(connection, DefaultRootWindow(connection), &root) &&
                       (root.all_event_masks & SubstructureRedirectMask) != 0;
    XCloseDisplay(connection);
    return taken;
}

} // namespace

DesktopManager::DesktopManager(const VirtualDisplay& server, ManagerKind kind, std::string standIn, std::string folder)
    : server(server), kind(kind), standIn(std::move(standIn)), folder(std::move(folder)) {}

DesktopManager::~DesktopManager() { end(); }

void DesktopManager::end() {
    endProcess(pid);
    pid = -1;
    if (ready >= 0)
        close(ready);
    ready = -1;
}

std::string DesktopManager::checkWindow() const {
    // openbox's own window, named on the root window once it manages the screen (a manager that
    // ended leaves the name of a window that is no more).
    const std::string on = "DISPLAY=" + server.display + " ";
    std::string told = commandOutput(on + "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    const size_t at = told.find("window id # ");
    if (at == std::string::npos)
        return "";
    told = told.substr(at + 12);
    told.erase(told.find_last_not_of("\n") + 1);
    // Its own window names itself too; a number the root still names may have gone to another window.
    const std::string itself = commandOutput(on + "xprop -id " + told + " _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    return itself.find("window id # " + told + "\n") != std::string::npos ? told : "";
}

bool DesktopManager::waitUntilManaging() {
    if (kind == ManagerKind::Twm) {
        const bool managing = waitPaced(
            std::chrono::seconds(30), [&] { return redirectsTheRoot(server); }, std::chrono::milliseconds(20));
        if (!managing)
            said = "twm did not take the screen";
        return managing;
    }
    if (standsIn(kind)) {
        const bool managing = readyLine(ready);
        if (!managing)
            said = "the stand-in did not say it manages the screen";
        return managing;
    }
    // A window of its own that the last one did not have (it is marked once seen): the number may be
    // the same, as a new client may be given the numbers of one that has gone.
    const bool managing = waitPaced(
        std::chrono::seconds(30),
        [&] {
            const std::string check = checkWindow();
            return !check.empty() && !server.isMarked(check) && server.markWindow(check);
        },
        std::chrono::milliseconds(20));
    if (!managing)
        said = "the manager did not name a window of its own on the root window";
    return managing;
}

bool DesktopManager::startProcess(const char* replacing) {
    std::vector<std::string> arguments, variables;
    if (kind == ManagerKind::Openbox) {
        writeOpenboxConfiguration(folder, otherTheme);
        arguments = {"openbox", "--config-file", folder + "/rc.xml"};
        if (replacing)
            arguments.insert(arguments.begin() + 1, replacing);
        // The session's configuration and themes: nothing of the user's.
        variables = {"XDG_CONFIG_HOME=" + folder + "/config", "XDG_DATA_HOME=" + folder + "/data",
                     "XDG_CACHE_HOME=" + folder + "/cache"};
    } else if (kind == ManagerKind::Icewm) {
        writeIcewmConfiguration(folder);
        arguments = {"icewm"};
        variables = {"ICEWM_PRIVCFG=" + folder, "HOME=" + folder};
    } else if (kind == ManagerKind::Twm) {
        // Its own configuration: the system's, read from a file that is not the user's.
        arguments = {"twm", "-f", "/etc/X11/twm/system.twmrc"};
        variables = {"HOME=" + folder};
    } else {
        // Its frames' last moment, when it leaves, held for a second and a half.
        arguments = {standIn, "manager", kind == ManagerKind::TellsItsFrame ? "tells" : "silent", "1500"};
    }
    if (ready >= 0)
        close(ready);
    ready = -1;
    pid = startOn(server.display, arguments, variables, standsIn(kind) ? &ready : nullptr);
    said = pid > 0 ? "" : "could not start " + arguments[0];
    return pid > 0 && waitUntilManaging();
}

bool DesktopManager::start() { return pid <= 0 && startProcess(nullptr); }

bool DesktopManager::crashAndStartAgain() {
    endProcess(pid, SIGKILL);
    pid = -1;
    return startProcess(nullptr);
}

bool DesktopManager::leaveSlowlyAndStartAgain() {
    if (!standsIn(kind)) {
        said = "only the stand-ins leave slowly";
        return false;
    }
    const pid_t leaving = pid;
    kill(leaving, SIGUSR1);
    if (!waitPaced(
            std::chrono::seconds(30), [leaving] { return waitpid(leaving, nullptr, WNOHANG) == leaving; },
            std::chrono::milliseconds(20))) {
        said = "the stand-in did not leave";
        return false;
    }
    pid = -1;
    return startProcess(nullptr);
}

bool DesktopManager::restart() {
    if (kind != ManagerKind::Openbox || runCommand("DISPLAY=" + server.display + " openbox --restart >/dev/null 2>&1") != 0) {
        said = "openbox --restart failed";
        return false;
    }
    return waitUntilManaging();
}

bool DesktopManager::replace() {
    const pid_t replaced = pid;
    if (kind != ManagerKind::Openbox || !startProcess("--replace"))
        return false;
    // The copy it replaced ends once it has left the screen.
    if (!waitPaced(
            std::chrono::seconds(30), [replaced] { return waitpid(replaced, nullptr, WNOHANG) == replaced; },
            std::chrono::milliseconds(20))) {
        said = "the replaced openbox did not end";
        endProcess(replaced);
        return false;
    }
    return true;
}

bool DesktopManager::takeTheOtherTheme() {
    otherTheme = !otherTheme;
    writeOpenboxConfiguration(folder, otherTheme);
    if (kind != ManagerKind::Openbox || runCommand("DISPLAY=" + server.display + " openbox --reconfigure >/dev/null 2>&1") != 0) {
        said = "openbox --reconfigure failed";
        return false;
    }
    return true;
}

bool DesktopManager::toggleDecorations(const std::string& window) {
    if (kind != ManagerKind::Openbox || runCommand("DISPLAY=" + server.display + " xdotool windowactivate --sync " + window +
                                                   " key super+F12 >/dev/null 2>&1") != 0) {
        said = "openbox's Un/Decorate key could not be pressed";
        return false;
    }
    return true;
}

DockPanel::~DockPanel() { end(); }

void DockPanel::end() {
    endProcess(pid);
    pid = -1;
}

bool DockPanel::start(const VirtualDisplay& server, const std::string& standIn, int rows, bool atTheTop) {
    end();
    int output = -1;
    std::vector<std::string> arguments = {standIn, "panel", std::to_string(rows)};
    if (atTheTop)
        arguments.push_back("top");
    pid = startOn(server.display, arguments, {}, &output);
    const bool shown = pid > 0 && readyLine(output);
    if (output >= 0)
        close(output);
    return shown;
}

FramedWindow windowOnceItHolds(const VirtualDisplay& server, pid_t pid, const std::function<bool(const FramedWindow&)>& holds,
                               std::chrono::seconds alone) {
    FramedWindow window;
    waitPaced(
        alone, [&] { return server.readWindowInItsFrame(pid, &window) && holds(window); }, std::chrono::milliseconds(100));
    return server.settledWindowInItsFrame(pid, alone);
}

bool lastSettledPlace(const std::string& log, size_t from, int* x, int* y) {
    const std::string line = "The window has settled at ";
    const size_t at = log.rfind(line);
    return at != std::string::npos && at >= from && std::sscanf(log.c_str() + at + line.size(), "%d,%d", x, y) == 2;
}

std::string describeArea(const FramedWindow::Area& area) {
    return "usable area " + std::to_string(area.x) + "," + std::to_string(area.y) + " " + std::to_string(area.width) + "x" +
           std::to_string(area.height) + "\n";
}
