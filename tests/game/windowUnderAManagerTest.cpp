// The game's window under the window managers of desktops, and what a desktop does while the
// program runs: its manager crashes and its session starts it again, or leaves slowly as a restarted
// openbox does, openbox restarts, is replaced by a new copy or takes a theme whose frame differs, a
// panel comes or goes (its rows are not the screen's usable area), a manager starts late beside a
// panel or as the window shows (and takes it slowly, as openbox), the player drags the window (also as soon as it shows), the aspect mode changes, full
// screen is switched on and off (also by two keys taken in one pass, before the manager carries out
// either), openbox takes the window's decorations away. The window system's tools are the judges:
// after each change the window, with the frame the X server has round it (the manager may not say
// it), is whole in the usable area; a place the program chose is in the middle of that area; a place
// the player chose, where the window was whole, is kept; and the place the log says the window
// settled at is the one the server has.
#include "probeRun.h"

#include "support/desktopSession.h"
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"
#include "support/virtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sys/wait.h>
#include <vector>

namespace {

enum class Change {
    AspectTo4By3,           // the options window's aspect mode from 16:9 to 4:3
    ManagerCrashesThrice,   // kill -9, and started again, three times
    DraggedManagerCrashes,  // the player drags the window, then its manager crashes and starts again
    DraggedManagerLeaves,   // the player drags it, then its manager leaves as openbox restarted does (slowly)
    DraggedOpenboxRestarts, // openbox --restart
    DraggedOtherTheme,      // openbox --reconfigure with a theme whose frame differs
    DraggedOpenboxReplaced, // openbox --replace
    PanelComes,             // a panel with a 40-row strut at the screen's foot
    PanelGoes,              // and the panel ends (restarted, it comes again)
    TopPanelComes,          // a panel with a 40-row strut at the screen's top, where the window stays whole
    FullScreenTwice,        // F11, and F11 again once the first switch is logged
    FullScreenKeysTogether, // F11 twice while the program is held: both taken in one pass
    Undecorated,            // openbox's Un/Decorate: a frame of nothing round the window in openbox's frame
    DraggedToTheTop,        // the player drags it to the usable area's top edge
    DraggedToFootCrashes,   // dragged to the screen's foot, where icewm leaves its bottom border below the
                            // screen; then its manager crashes and starts again
};

struct DesktopCase {
    const char* name;
    ManagerKind manager;
    int width, height;
    bool lateBesideAPanel; // the panel at start, the manager once the window has settled
    std::vector<Change> changes;
    bool draggedAsSoonAsShown = false; // the player drags it before it has settled
    bool managerAsSoonAsShown = false; // no manager at start: one starts as the window shows, and takes
                                       // it slowly (hidden in a frame at the screen's corner a while)
};

// A failure names the case, not its bytes.
void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

constexpr int panelRows = 40;

class WindowUnderAManager : public testing::TestWithParam<DesktopCase> {};

TEST_P(WindowUnderAManager, StaysWholeInTheUsableAreaAndKeepsThePlayersPlace) {
    const DesktopCase& c = GetParam();
    const char* managerTool = c.manager == ManagerKind::Icewm ? "icewm" : c.manager == ManagerKind::Twm ? "twm" : "openbox";
    for (const char* tool : {"Xvfb", managerTool, "xdotool", "xwininfo", "xprop"})
        if (!haveTool(tool))
            SKIP_WITHOUT_TOOL() << tool << " is missing (scripts/install-deps installs it)";
    VirtualDisplay server;
    ASSERT_TRUE(server.start(c.width, c.height));
    ScratchFolder folder, managerFolder;
    DesktopManager manager(server, c.manager, DESKTOP_STAND_IN, managerFolder.path().string());
    DockPanel panel, topPanel;
    FramedWindow::Area area{0, 0, c.width, c.height};
    if (c.lateBesideAPanel) {
        ASSERT_TRUE(panel.start(server, DESKTOP_STAND_IN, panelRows));
    } else if (!c.managerAsSoonAsShown) {
        ASSERT_TRUE(manager.start()) << manager.trouble();
    }
    // Started at 16:9 where its aspect changes later: the options file says so.
    for (Change change : c.changes)
        if (change == Change::AspectTo4By3)
            folder.write("veld_remaster.cfg", std::string("graphics.aspect = 3\n"));
    const pid_t pid = startFramesOn(server.display, folder, "frames-aspect");
    ASSERT_GT(pid, 0);
    const auto log = [&] { return readText(folder.path() / "zembra.log"); };

    // Where the window belongs: in the middle of the usable area (a place the program chose), at the
    // place the player chose (the frame's corner), or anywhere whole. Where the program did not choose,
    // the log's lines after `choseAt` name the place the window has, if any.
    enum class Place { Middle, Players, Anywhere } place = Place::Middle;
    int playerX = 0, playerY = 0;
    size_t choseAt = 0;
    int tolerance = 0; // a new frame's sides may move the window by their change
    int beyond = 0;    // how far the frame's border goes beyond the area at the player's place
    // Where the window is whole: the usable area, at the player's place also its border beyond it.
    const auto wholeIn = [&](const FramedWindow& w) {
        const int b = place == Place::Players ? beyond : 0;
        return w.isWithin({area.x - b, area.y - b, area.width + 2 * b, area.height + 2 * b});
    };
    const auto atThePlayersPlace = [&](const FramedWindow& w) {
        return std::abs(w.x - w.left - playerX) <= tolerance && std::abs(w.y - w.top - playerY) <= tolerance;
    };
    const auto settledLineIsTrue = [&](const FramedWindow& w) {
        int x = 0, y = 0;
        if (!lastSettledPlace(log(), place == Place::Middle ? 0 : choseAt, &x, &y))
            return place != Place::Middle; // the program's place is logged
        return x == w.x && y == w.y;
    };
    // After a change: once it has come (`came`), the window is whole in the usable area, at its place,
    // and so for a second; the settled line names that place. Whether all held.
    const auto atItsPlace = [&](const FramedWindow& w) {
        return place == Place::Anywhere || (place == Place::Players ? atThePlayersPlace(w) : w.isInTheMiddleOf(area));
    };
    const auto expectWholeAtItsPlace = [&](const std::string& what, const std::function<bool(const FramedWindow&)>& came) {
        SCOPED_TRACE(what);
        const auto holds = [&](const FramedWindow& read) {
            return came(read) && wholeIn(read) && atItsPlace(read) && settledLineIsTrue(read);
        };
        const FramedWindow w = windowOnceItHolds(server, pid, holds);
        const std::string told = w.told + describeArea(area);
        EXPECT_TRUE(came(w)) << "the change did not come\n" << told << manager.trouble();
        EXPECT_TRUE(wholeIn(w)) << "not whole in the usable area\n" << told << log();
        if (place == Place::Players) {
            EXPECT_TRUE(atThePlayersPlace(w)) << "the player's place " << playerX << "," << playerY << " is lost\n"
                                              << told << log();
        } else if (place == Place::Middle) {
            EXPECT_TRUE(w.isInTheMiddleOf(area)) << "not in the middle of the usable area\n" << told << log();
        }
        EXPECT_TRUE(settledLineIsTrue(w)) << "the log names another place\n" << told << log();
        return holds(w);
    };

    // The changes after which its manager frames the window anew, and how the test brings each.
    const std::map<Change, std::pair<std::string, std::function<bool()>>> reframings = {
        {Change::DraggedManagerCrashes,
         {"dragged, then its manager crashed and started again", [&] { return manager.crashAndStartAgain(); }}},
        {Change::DraggedToFootCrashes,
         {"dragged to the screen's foot, then its manager crashed and started again",
          [&] { return manager.crashAndStartAgain(); }}},
        {Change::DraggedManagerLeaves,
         {"dragged, then its manager left slowly as a restarted openbox does, and started again",
          [&] { return manager.leaveSlowlyAndStartAgain(); }}},
        {Change::DraggedOpenboxRestarts, {"dragged, then openbox --restart", [&] { return manager.restart(); }}},
        {Change::DraggedOpenboxReplaced, {"dragged, then openbox --replace", [&] { return manager.replace(); }}},
    };

    if (c.managerAsSoonAsShown) {
        // Held at its first frame, passing over its window but not yet settled (that takes half a
        // second of passes), so that it goes on while the manager holds the window hidden in its new
        // frame.
        ASSERT_TRUE(waitForLogLine(folder, "[TEST] frame 1\n", std::chrono::seconds(120))) << log();
        kill(pid, SIGSTOP);
        const bool started = manager.start();
        kill(pid, SIGCONT);
        ASSERT_TRUE(started) << manager.trouble();
    }
    if (c.draggedAsSoonAsShown) {
        // Its title bar dragged left and down as soon as it shows with its frame.
        const FramedWindow dragged = server.moveOnceShown(pid, true, -120, 30, std::chrono::seconds(120));
        EXPECT_FALSE(dragged.id.empty()) << "not dragged";
        place = Place::Players;
        playerX = dragged.x - dragged.left;
        playerY = dragged.y - dragged.top;
    }
    const bool running = waitForLogLine(folder, "The window has settled at ", std::chrono::seconds(120));
    FramedWindow window;
    server.readWindowInItsFrame(pid, &window);
    if (running && c.lateBesideAPanel) {
        // Unframed in the middle of the screen; the manager then frames it and leaves the panel out.
        ASSERT_TRUE(manager.start()) << manager.trouble();
        area.height = c.height - panelRows;
        expectWholeAtItsPlace("a manager started late beside a panel",
                              [&](const FramedWindow& w) { return w.frame != w.id && server.workArea().height == area.height; });
    } else if (running) {
        expectWholeAtItsPlace("at start", [](const FramedWindow& w) { return w.frame != w.id; });
    }
    const std::string on = "DISPLAY=" + server.display + " ";
    int switchesOn = 0, switchesBack = 0; // the "Full screen on" and "off" lines so far
    // After switches that end in a window: once the log says so and the window has settled after it,
    // it is back exactly as it was.
    const auto expectBackAsItWas = [&](const std::string& what, const FramedWindow& was) {
        ++switchesBack;
        EXPECT_TRUE(waitForLogLine(folder, "[SDL] Full screen off: ", std::chrono::seconds(120), switchesBack)) << log();
        const size_t off = log().rfind("[SDL] Full screen off: ");
        const FramedWindow back = [&] {
            SCOPED_TRACE(what);
            expectWholeAtItsPlace(what, [&](const FramedWindow& w) {
                return w.width == was.width && w.height == was.height && off != std::string::npos &&
                       log().find("The window has settled at ", off) != std::string::npos;
            });
            FramedWindow read;
            server.readWindowInItsFrame(pid, &read);
            return read;
        }();
        EXPECT_TRUE(back.sameAs(was)) << what << ": not back where it was\n" << was.told << back.told << log();
    };
    for (size_t step = 0; running && step < c.changes.size(); ++step) {
        const Change change = c.changes[step];
        server.readWindowInItsFrame(pid, &window);
        const FramedWindow before = window;
        // In a frame made anew (the frame it had is marked; a new one may have the same number).
        const auto reframed = [&](const FramedWindow& w) { return w.frame != w.id && !server.isMarked(w.frame); };
        server.markWindow(before.frame);
        if (change == Change::DraggedManagerCrashes || change == Change::DraggedManagerLeaves ||
            change == Change::DraggedOpenboxRestarts || change == Change::DraggedOtherTheme ||
            change == Change::DraggedOpenboxReplaced || change == Change::DraggedToTheTop ||
            change == Change::DraggedToFootCrashes) {
            // The player drags it to a quarter of the area's width from one side or the other, where it
            // is whole.
            const int width = before.left + before.width + before.right, height = before.top + before.height + before.bottom;
            playerX = area.x + (step % 2 == 0 ? (area.width - width) / 4 : (area.width - width) * 3 / 4);
            const bool toTheFoot = change == Change::DraggedToFootCrashes;
            if (change == Change::DraggedToTheTop)
                playerY = area.y;
            else if (toTheFoot)
                playerY = area.y + area.height - height + before.bottom; // its bottom border below the area
            else
                playerY = std::max(area.y, std::min(before.y - before.top, area.y + area.height - height));
            tolerance = 0;
            beyond = toTheFoot ? before.bottom : 0;
            EXPECT_TRUE(server.moveFrameTo(before, playerX, playerY));
            // twm puts the frame's border, not its corner, where the window is asked to be: the drag
            // ends that far off, and where it ends is the player's place.
            const int off = c.manager == ManagerKind::Twm ? before.left : 0;
            const auto draggedThere = [&](const FramedWindow& w) {
                return (w.x != before.x || w.y != before.y) && std::abs(w.x - w.left - playerX) <= off &&
                       std::abs(w.y - w.top - playerY) <= off;
            };
            const FramedWindow moved = windowOnceItHolds(server, pid, draggedThere);
            place = Place::Players;
            EXPECT_TRUE(draggedThere(moved) && wholeIn(moved)) << "the drag\n" << moved.told;
            playerX = moved.x - moved.left;
            playerY = moved.y - moved.top;
            choseAt = log().size();
            window = moved;
        }
        const FramedWindow chosen = window;
        switch (change) {
        case Change::AspectTo4By3:
            folder.write("aspect.tmp", std::string("0\n"));
            std::filesystem::rename(folder.path() / "aspect.tmp", folder.path() / "aspect.txt");
            EXPECT_TRUE(waitForLogLine(folder, "[TEST] aspect 0\n", std::chrono::seconds(60))) << log();
            expectWholeAtItsPlace("the aspect mode 4:3 taken",
                                  [&](const FramedWindow& w) { return w.width < before.width && w.height == before.height; });
            break;
        case Change::ManagerCrashesThrice:
            for (int time = 1; time <= 3; ++time) {
                server.readWindowInItsFrame(pid, &window);
                server.markWindow(window.frame);
                EXPECT_TRUE(manager.crashAndStartAgain()) << manager.trouble();
                if (!expectWholeAtItsPlace("its manager crashed and started again, time " + std::to_string(time), reframed))
                    break; // the next times would only tell the same
            }
            break;
        case Change::DraggedManagerCrashes:
        case Change::DraggedToFootCrashes:
        case Change::DraggedManagerLeaves:
        case Change::DraggedOpenboxRestarts:
        case Change::DraggedOpenboxReplaced: {
            const auto& [what, act] = reframings.at(change);
            EXPECT_TRUE(act()) << manager.trouble();
            expectWholeAtItsPlace(what, reframed);
            break;
        }
        case Change::DraggedOtherTheme: {
            EXPECT_TRUE(manager.takeTheOtherTheme()) << manager.trouble();
            const auto framedAnew = [&](const FramedWindow& w) {
                return w.left != chosen.left || w.top != chosen.top || w.right != chosen.right || w.bottom != chosen.bottom;
            };
            const FramedWindow themed = windowOnceItHolds(server, pid, framedAnew);
            tolerance = std::max({std::abs(themed.left - chosen.left), std::abs(themed.top - chosen.top)});
            expectWholeAtItsPlace("dragged, then openbox --reconfigure with a theme whose frame differs", framedAnew);
            break;
        }
        case Change::TopPanelComes:
            EXPECT_TRUE(topPanel.start(server, DESKTOP_STAND_IN, panelRows, true));
            area.y += panelRows;
            area.height -= panelRows;
            expectWholeAtItsPlace("a panel came at the top", [&](const FramedWindow&) { return server.workArea().y == area.y; });
            break;
        case Change::FullScreenTwice:
            EXPECT_EQ(runCommand(on + "xdotool key --window " + before.id + " F11"), 0);
            EXPECT_TRUE(waitForLogLine(folder, "[SDL] Full screen on: ", std::chrono::seconds(120), ++switchesOn)) << log();
            EXPECT_EQ(runCommand(on + "xdotool key --window " + before.id + " F11"), 0);
            expectBackAsItWas("F11 twice", before);
            break;
        case Change::FullScreenKeysTogether:
            // Held, the program takes both keys on its next pass, before the manager has either switch.
            kill(pid, SIGSTOP);
            EXPECT_EQ(runCommand(on + "xdotool key --window " + before.id + " F11 F11"), 0);
            kill(pid, SIGCONT);
            expectBackAsItWas("F11 twice in one pass", before);
            break;
        case Change::Undecorated:
            EXPECT_TRUE(manager.toggleDecorations(before.id)) << manager.trouble();
            place = Place::Anywhere;
            choseAt = log().size();
            expectWholeAtItsPlace("undecorated", [](const FramedWindow& w) { return w.left == 0 && w.top == 0 && w.right == 0; });
            break;
        case Change::DraggedToTheTop:
            break; // the drag was all
        case Change::PanelComes:
        case Change::PanelGoes: {
            const bool comes = change == Change::PanelComes;
            if (comes) {
                EXPECT_TRUE(panel.start(server, DESKTOP_STAND_IN, panelRows));
            } else {
                panel.end();
            }
            area.height = comes ? c.height - panelRows : c.height;
            // The program's place is the middle of the new area; the player's, where it does not fit,
            // anywhere whole (the test does not ask where).
            choseAt = log().size();
            if (place == Place::Players)
                place = Place::Anywhere;
            expectWholeAtItsPlace(comes ? "a panel came" : "the panel went",
                                  [&](const FramedWindow&) { return server.workArea().height == area.height; });
            break;
        }
        }
    }
    kill(pid, SIGTERM);
    const int status = waitForEnd(pid, std::chrono::seconds(60));
    ASSERT_TRUE(running) << log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status << "\n" << log();
}

// Each desktop a CTest test of its own: a play of the program each, run side by side.
INSTANTIATE_TEST_SUITE_P(
    EachDesktop, WindowUnderAManager,
    testing::Values(
        DesktopCase{
            "ManagerThatTellsItsFrame",
            ManagerKind::TellsItsFrame,
            1366,
            768,
            false,
            {Change::AspectTo4By3, Change::ManagerCrashesThrice, Change::DraggedManagerCrashes, Change::DraggedManagerLeaves}},
        DesktopCase{"ManagerStartedAsSoonAsShown", ManagerKind::TellsItsFrame, 1366, 768, false, {}, false, true},
        DesktopCase{"ManagerThatTellsNoFrame",
                    ManagerKind::TellsNoFrame,
                    1366,
                    768,
                    false,
                    {Change::ManagerCrashesThrice, Change::DraggedManagerCrashes, Change::DraggedManagerLeaves}},
        DesktopCase{"Openbox",
                    ManagerKind::Openbox,
                    1366,
                    768,
                    false,
                    {Change::ManagerCrashesThrice, Change::DraggedOpenboxRestarts, Change::DraggedOtherTheme,
                     Change::DraggedOpenboxReplaced, Change::PanelComes}},
        DesktopCase{"OpenboxLateBesideAPanel", ManagerKind::Openbox, 1920, 1080, true, {Change::PanelGoes, Change::PanelComes}},
        DesktopCase{"OpenboxDraggedAsSoonAsShown",
                    ManagerKind::Openbox,
                    1920,
                    1080,
                    false,
                    {Change::TopPanelComes, Change::FullScreenTwice},
                    true},
        DesktopCase{"OpenboxUndecorated",
                    ManagerKind::Openbox,
                    1366,
                    768,
                    false,
                    {Change::Undecorated, Change::DraggedToTheTop, Change::FullScreenTwice}},
        // Each pair's keys taken together, several times a session; then dragged to the screen's foot,
        // where icewm leaves the frame's bottom border below it, through a crash of icewm and F11 twice.
        DesktopCase{"IcewmKeysTogether",
                    ManagerKind::Icewm,
                    1366,
                    768,
                    false,
                    {Change::FullScreenKeysTogether, Change::FullScreenKeysTogether, Change::FullScreenKeysTogether,
                     Change::DraggedToFootCrashes, Change::FullScreenTwice}},
        // twm puts its frame's border, not its corner, where the window asks to be: also when it frames
        // the window anew after a crash.
        DesktopCase{"TwmLargeScreen", ManagerKind::Twm, 1920, 1080, false, {Change::DraggedManagerCrashes}}),
    [](const testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

} // namespace
