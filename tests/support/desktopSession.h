// What a desktop runs beside a program on a virtual display, for the tests that watch the program's
// window: a window manager that the test starts, ends as a crash ends it and starts again, or (openbox)
// restarts, replaces with a new copy or gives another theme; and a panel that keeps rows of the
// screen for itself. The stand-ins are support/desktop/desktopStandIn.cpp's program. What a session
// started is ended when it goes; each wait is at the machine's pace.
#pragma once
#include "support/virtualDisplay.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

enum class ManagerKind {
    Openbox,       // its frame round a window told in _NET_FRAME_EXTENTS; themes of the session's own
    TellsItsFrame, // the stand-in that frames windows and tells the frame
    TellsNoFrame,  // the stand-in that frames windows under a title bar and tells nothing, as twm
    Icewm,         // icewm without its task bar: its frame told, full screen carried out in its own time
    Twm,           // twm: its frame told to nobody, no full screen
};

class DesktopManager {
public:
    // `standIn`: the stand-ins' program; `folder`: an empty folder for openbox's configuration and
    // themes (two themes whose frames differ, each no taller than the other's with its sides).
    DesktopManager(const VirtualDisplay& server, ManagerKind kind, std::string standIn, std::string folder);
    DesktopManager(const DesktopManager&) = delete;
    DesktopManager& operator=(const DesktopManager&) = delete;
    ~DesktopManager();

    // Starts it and waits until it manages the screen; false when it did not.
    bool start();
    // Ends it as a crash does (SIGKILL: its frames go, the windows stay where they were) and starts
    // it again, as a session does; it takes the windows shown.
    bool crashAndStartAgain();
    // The stand-ins: it leaves the screen as openbox does when it is restarted or replaced (its
    // frames shrunk to nothing and told so, the windows hidden), slowly, as on a loaded machine, and
    // is started again.
    bool leaveSlowlyAndStartAgain();
    // openbox --restart: it starts itself again in its own process.
    bool restart();
    // openbox --replace: a new openbox takes the screen over, and the running one ends.
    bool replace();
    // The other theme named in openbox's configuration, and openbox --reconfigure.
    bool takeTheOtherTheme();
    // openbox's Un/Decorate of the window (a key of the session's configuration, pressed with the
    // window focused): with its decorations its frame goes whole (no border kept).
    bool toggleDecorations(const std::string& window);
    // What went wrong last, for a failure's message.
    const std::string& trouble() const { return said; }

private:
    bool startProcess(const char* replacing);
    bool waitUntilManaging();
    std::string checkWindow() const;
    void end();

    const VirtualDisplay& server;
    ManagerKind kind;
    std::string standIn, folder;
    pid_t pid = -1;
    int ready = -1; // the stand-in's standard output, where it says it is ready
    bool otherTheme = false;
    std::string said;
};

// A panel along the foot of the screen (or its top) that keeps `rows` rows for itself, as a desktop's
// task bar (a dock window with _NET_WM_STRUT_PARTIAL); a window manager running or started later
// leaves them out of the screen's usable area.
class DockPanel {
public:
    DockPanel() = default;
    DockPanel(const DockPanel&) = delete;
    DockPanel& operator=(const DockPanel&) = delete;
    ~DockPanel();
    // Shows it and waits until it is shown; false when it was not.
    bool start(const VirtualDisplay& server, const std::string& standIn, int rows, bool atTheTop = false);
    // Ends it, as a panel restarted ends first.
    void end();

private:
    pid_t pid = -1;
};

// The process's window in its frame (readWindowInItsFrame) once it holds `holds`, within a limit of
// `alone` at the machine's pace, and has stayed as it is for a second; what was read last otherwise.
FramedWindow windowOnceItHolds(const VirtualDisplay& server, pid_t pid, const std::function<bool(const FramedWindow&)>& holds,
                               std::chrono::seconds alone = std::chrono::seconds(10));

// The place the log's last "The window has settled at x,y" line names, among the lines from `from`
// on; false when there is none.
bool lastSettledPlace(const std::string& log, size_t from, int* x, int* y);

// The area as the tools' words, for a failure's message.
std::string describeArea(const FramedWindow::Area& area);
