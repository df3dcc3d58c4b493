// The launcher and the game it starts, the real programs on a virtual X server, played with the mouse
// by xvfbLauncherPlay.py: the launcher finds the second demo a valid Orvane folder (its dot green),
// PLAY starts the game with --game orvane in the demo's folder (the table of editions lists only
// some files of the edition, so the demo's other files ask nothing), the game's first menu appears (the Windows edition's, made at 640 x 400 too), and
// closing the game's window ends it with exit 0.
#include "support/machinePace.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(XvfbLauncher, PlayStartsTheFifthGameOnTheDemoAndClosingItsWindowEndsIt) {
    for (const char* tool : {"Xvfb", "xdotool", "python3"})
        if (!haveTool(tool))
            SKIP_WITHOUT_TOOL() << tool << " is missing (scripts/install-deps installs it): the launcher is not played on a virtual X server";
    ScratchFolder folder;
    const std::string script = sourceDir() + "/tests/e2e/xvfbLauncherPlay.py";
    // Within the entry's limit (tests/e2e/CMakeLists.txt), at the same pace: past it, the script is
    // stopped and its steps so far are shown.
    const CommandEnd result =
        runCommandWithin("python3 " + shellQuoted(script) + " " + shellQuoted(ZEMBRA_LAUNCHER_FOLDER) + " " +
                             shellQuoted(ZEMBRA_ORVANE_DEMO_DIR) + " " + shellQuoted(folder.path().string()),
                         std::chrono::seconds(540));
    const std::string launcherLog = folder.readText("home/Zembra/launcher.log");
    const std::string gameLog = folder.readText("home/Zembra/UserData/Orvane/zembra.log");
    const std::string output = folder.readText("out.txt");
    const std::string report = "steps:\n" + folder.readText("steps.txt") + "launcher.log:\n" + launcherLog + "zembra.log:\n" + gameLog +
                               "output:\n" + output;
    ASSERT_FALSE(result.pastLimit) << "still playing after " << result.granted.count() << " s\n" << report;
    ASSERT_EQ(result.status, 0) << report;
    const std::string found = folder.readText("result.txt");
    EXPECT_NE(found.find("launcher 0\n"), std::string::npos) << found << report;
    EXPECT_NE(found.find("game 0\n"), std::string::npos) << found << report;

    // The launcher: the folder valid, the game started as the fifth game in the demo's folder.
    const std::string demo = (folder.path() / "demo").string();
    size_t at = 0;
    for (const std::string& line : {"Orvane: data folder OK: " + demo, std::string("Game files: this edition's files are not listed here"),
                                    "Starting Zembra --game orvane --final --lang INSTALLED (working folder " + demo + ")\n",
                                    std::string("Zembra started\n"), std::string("Launcher closed\n")}) {
        const size_t where = launcherLog.find(line, at);
        ASSERT_NE(where, std::string::npos) << "missing after offset " << at << ": " << line << report;
        at = where + 1;
    }
    // The game: the fifth game, its start video, its menu, as its Windows edition (its saves in a
    // folder of their own).
    for (const char* line : {"[MAIN] Orvane\n", "[MAIN] Orvane video cd/ORVANE/AN0.MUX: 72 frames", "[FADE] in: ",
                             "[MAIN] Orvane menu: Windows edition, made at 640 x 400 too\n"})
        EXPECT_NE(gameLog.find(line), std::string::npos) << line << report;
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "home/Zembra/UserData/Orvane/Saves/Windows")) << report;
    for (const std::string& text : {launcherLog, gameLog, output}) {
        EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << report;
        EXPECT_EQ(text.find("runtime error"), std::string::npos) << report;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "home/Zembra/UserData/Orvane/crash_log.txt")) << report;
}

} // namespace
