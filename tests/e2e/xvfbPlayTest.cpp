// The real program on a virtual X server, played through real X key events by xvfbPlay.sh: it
// reaches the game, the hero runs on the arrow key until the camera changes, F1 opens the options
// window, which holds the game still and takes its keys, and closes it, the hero runs on into the
// second room, F11 switches to full screen (the window covers the display, also without a window
// manager), and closing the window as a window manager does ends the program with exit code 0.
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

} // namespace
