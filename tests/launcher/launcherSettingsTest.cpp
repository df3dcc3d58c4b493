#include "gameFolderFixture.h"
#include "launcherTestKit.h"
#include "support/endedProcess.h"
#include "support/folderSyncRule.h"

#include "data/data.h"
#include "platform/fileWrites.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

TEST(LauncherSettings, LinesOfTheSettingsFiles) {
    struct Case {
        const char* line;
        bool setting;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"ui.language=fr", true, "ui.language", "fr"},
        {"  ui.language = fr  ", true, "ui.language", "fr"},
        {"ui.language = \"fr\"", true, "ui.language", "fr"},
        {"\tui.language\t=\tfr\r", true, "ui.language", "fr"},
        {"  # ui.language = fr", false, "", ""},
        {"ui.language = fr # note", true, "ui.language", "fr # note"},
        {"orvane.dataFolder = \"/games/a=b\"", true, "orvane.dataFolder", "/games/a=b"},
        {"key = \"", true, "key", "\""},
        {"key = \"\"", true, "key", ""},
        {"key = \"open", true, "key", "\"open"},
        {"key = \"\"twice\"\"", true, "key", "\"twice\""},
        {"key =", true, "key", ""},
        {"no equals sign", false, "", ""},
        {"", false, "", ""},
        {"   \t ", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string key = "unset", value = "unset";
        const bool setting = parseSettingsLine(c.line, key, value);
        EXPECT_EQ(setting, c.setting) << c.line;
        if (setting && c.setting) {
            EXPECT_EQ(key, c.key) << c.line;
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(LauncherSettings, ValuesOfLauncherCfg) {
    struct Case {
        const char* text;
        bool debug;
        int32_t width;
        int32_t height;
        bool maximized;
        const char* language;
    };
    const Case cases[] = {
        {"debugMode = 1\n", true, 0, 0, false, "en"},
        {"debugMode = true\n", true, 0, 0, false, "en"},
        {"debugMode = yes\n", false, 0, 0, false, "en"},
        {"debugMode = TRUE\n", false, 0, 0, false, "en"},
        {"window.width = 800px\nwindow.height =  -12\n", false, 800, -12, false, "en"},
        {"window.width = wide\nwindow.height = +700\n", false, 0, 700, false, "en"},
        {"window.width = 99999999999\n", false, INT32_MAX, 0, false, "en"},
        {"ui.language = fr\r\nwindow.maximized = 1\r\nwindow.width = 1000\r\n", false, 1000, 0, true, "fr"},
        {"ui.language = fr\nui.language = de\n", false, 0, 0, false, "de"},
        {"UI.LANGUAGE = fr\n= value\nwindow.maximized = TRUE\n", false, 0, 0, false, "en"},
    };
    for (const Case& c : cases) {
        LauncherSettings settings;
        applyLauncherConfigText(settings, c.text);
        EXPECT_EQ(settings.debugMode, c.debug) << c.text;
        EXPECT_EQ(settings.windowWidth, c.width) << c.text;
        EXPECT_EQ(settings.windowHeight, c.height) << c.text;
        EXPECT_EQ(settings.windowMaximized, c.maximized) << c.text;
        EXPECT_EQ(settings.uiLanguage, c.language) << c.text;
    }
}

TEST(LauncherSettings, OnlyTheMainGamesFolderOutlivesASave) {
    LauncherFilesHere here;
    here.scratch.write("launcher.cfg", "veld1.dataFolder = \"/old/one\"\nsomething = else\n# comment\n"
                                       "orvane.dataFolder = \"/games/Orvane\"\nui.language = EN\n");
    LauncherSettings settings;
    loadLauncherConfig(settings);
    EXPECT_EQ(settings.dataFolders[0], "/old/one");
    EXPECT_EQ(settings.dataFolders[3], "/games/Orvane");
    EXPECT_EQ(settings.uiLanguage, "EN"); // kept as read until the player picks a language
    saveLauncherConfig(settings);
    EXPECT_EQ(here.scratch.readText("launcher.cfg"), "# Orvane: Newlume - launcher settings\n"
                                                     "ui.language = EN\n"
                                                     "orvane.dataFolder = \"/games/Orvane\"\n"
                                                     "debugMode = 0\n"
                                                     "window.width = 0\n"
                                                     "window.height = 0\n"
                                                     "window.maximized = 0\n");
    // Only the file itself is left: the temporary it was written through is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(here.scratch.path()), fs::directory_iterator()), 1);
    LauncherSettings again;
    loadLauncherConfig(again);
    EXPECT_EQ(again.dataFolders[3], "/games/Orvane");
    EXPECT_EQ(again.dataFolders[0], "");
}

TEST(LauncherSettings, AFileThatCannotBeWrittenIsLoggedAndTheOldOneStays) {
    LauncherFilesHere here;
    openLauncherLog();
    here.scratch.write("launcher.cfg", "ui.language = it\n");
    // A folder in the file's place cannot be replaced by a file.
    fs::create_directories(here.scratch.path() / "sub" / "launcher.cfg");
    setLauncherFilesFolderForTests(here.scratch.file("sub"));
    LauncherSettings settings;
    saveLauncherConfig(settings);
    setLauncherFilesFolderForTests(here.scratch.path().string());
    EXPECT_NE(here.log().find("\nERROR: could not write launcher.cfg"), std::string::npos) << here.log();
    EXPECT_TRUE(fs::is_directory(here.scratch.path() / "sub" / "launcher.cfg"));
    EXPECT_EQ(here.scratch.readText("launcher.cfg"), "ui.language = it\n");
}

// The launcher reads launcher.cfg as the game program does: whole up to the limit, not at all above
// it (the game program's side: FolderSetupTest).
TEST(LauncherSettings, AFileIsReadWholeUpToTheLimitAndNotAtAllAbove) {
    LauncherFilesHere here;
    openLauncherLog();
    for (const size_t size : {maxLauncherFileBytes, maxLauncherFileBytes + 1}) {
        SCOPED_TRACE(size);
        const std::string first = "ui.language = fr\n", last = "orvane.dataFolder = \"/beyond\"\n";
        const std::string text = first + std::string(size - first.size() - last.size() - 1, '#') + "\n" + last;
        ASSERT_EQ(text.size(), size);
        here.scratch.write("launcher.cfg", text);
        LauncherSettings settings;
        loadLauncherConfig(settings);
        const bool whole = size <= maxLauncherFileBytes;
        EXPECT_EQ(settings.uiLanguage, whole ? "fr" : "en");
        EXPECT_EQ(settings.dataFolders[launcherGameKind], whole ? "/beyond" : "");
    }
    EXPECT_NE(here.log().find("\nERROR: cannot read launcher.cfg (larger than 1048576 bytes): default settings, the "
                              "file is kept as it is\n"),
              std::string::npos)
        << here.log();
}

// A save whose rename was made but whose folder could not be synced: the new file is there, and the
// log says so instead of calling it not written.
TEST(LauncherSettings, AFileWrittenWhoseFolderCannotBeSyncedIsToldAsWritten) {
    LauncherFilesHere here;
    openLauncherLog();
    here.scratch.write("launcher.cfg", "ui.language = it\n");
    LauncherSettings settings;
    settings.uiLanguage = "de";
    {
        FolderSyncRule rule(EIO);
        saveLauncherConfig(settings);
    }
    const std::string log = here.log();
    EXPECT_EQ(log.find("could not write launcher.cfg"), std::string::npos) << log;
    EXPECT_NE(log.find("\nERROR: launcher.cfg was written, but its folder could not be synced (cannot sync the folder "),
              std::string::npos)
        << log;
    LauncherSettings read;
    loadLauncherConfig(read);
    EXPECT_EQ(read.uiLanguage, "de");
}

TEST(LauncherSettings, AFileThatCannotBeReadWholeIsLeftAsItIs) {
    LauncherFilesHere here;
    openLauncherLog();
    // A folder line longer than the whole file may be: its end lies past what is read.
    const std::string text = "ui.language = fr\norvane.dataFolder = \"/" + std::string((1u << 20) + 10, 'x') + "\"\n";
    here.scratch.write("launcher.cfg", text);
    LauncherSettings settings;
    loadLauncherConfig(settings);
    EXPECT_EQ(settings.uiLanguage, "en");
    EXPECT_EQ(settings.dataFolders[launcherGameKind], "");
    settings.windowWidth = 900;
    saveLauncherConfig(settings);
    EXPECT_TRUE(here.scratch.readText("launcher.cfg") == text);
    const std::string log = here.log();
    EXPECT_NE(log.find("\nERROR: cannot read launcher.cfg (larger than 1048576 bytes): default settings, the file is "
                       "kept as it is\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nERROR: could not write launcher.cfg (it cannot be read: larger than 1048576 bytes; kept "
                       "as it is)\n"), std::string::npos) << log;
}

// A stored text is never emptied behind the player's back. One read from the file, whatever breaks
// a line for other readers (CR, VT, FF, NUL, the separators, NEL, LS, PS), is written back so that it
// reads the same, and never starts a setting of its own. A text no line can hold (a line feed, in a
// folder the launcher found by itself) is not written: the file keeps its value, and the log says
// which setting.
TEST(LauncherSettings, AStoredTextIsNeverEmptied) {
    LauncherFilesHere here;
    openLauncherLog();
    const std::vector<std::string> read = {"/x\rdebugMode = 1", "/x\rdebugMode = 1\r", "/x\vy",       "/x\fy",
                                           std::string("/x\0y", 4), "/x\x1cy",           "/x\xc2\x85y", "/x\xe2\x80\xa8y",
                                           "/x\xe2\x80\xa9y"};
    for (const std::string& folder : read) {
        const std::string line = "orvane.dataFolder = \"" + folder + "\"\n";
        here.scratch.write("launcher.cfg", "ui.language = fr\n" + line);
        LauncherSettings settings;
        loadLauncherConfig(settings);
        EXPECT_EQ(settings.dataFolders[launcherGameKind], folder);
        EXPECT_FALSE(settings.debugMode);
        // The log shows the whole text, escaped, however it breaks a line.
        EXPECT_NE(here.log().find("\nLoaded launcher.cfg: ui.language=fr orvane.dataFolder=" +
                                  escapeControlCharacters(folder) + "\n"),
                  std::string::npos)
            << here.log();
        saveLauncherConfig(settings); // as PLAY and the exit do
        const std::string text = here.scratch.readText("launcher.cfg");
        EXPECT_NE(text.find("\n" + line), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << text;
        LauncherSettings again;
        loadLauncherConfig(again);
        EXPECT_EQ(again.dataFolders[launcherGameKind], folder);
        EXPECT_FALSE(again.debugMode);
    }
    EXPECT_EQ(here.log().find("stored empty"), std::string::npos) << here.log();
    EXPECT_EQ(here.log().find("ERROR"), std::string::npos) << here.log();

    for (const std::string& kept : {std::string("/games/Orvane \" x"), std::string()}) {
        here.scratch.write("launcher.cfg", "orvane.dataFolder = \"" + kept + "\"\n");
        LauncherSettings settings;
        settings.dataFolders[launcherGameKind] = "/x/q\"\ndebugMode = 1\n#";
        saveLauncherConfig(settings);
        const std::string text = here.scratch.readText("launcher.cfg");
        EXPECT_NE(text.find("\norvane.dataFolder = \"" + kept + "\"\n"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << text;
        LauncherSettings again;
        loadLauncherConfig(again);
        EXPECT_EQ(again.dataFolders[launcherGameKind], kept);
        EXPECT_FALSE(again.debugMode);
        EXPECT_NE(here.log().find("\nERROR: orvane.dataFolder \"/x/q\"\\ndebugMode = 1\\n#\" holds a line feed, which "
                                  "launcher.cfg cannot hold: the file keeps \"" + kept + "\"\n"),
                  std::string::npos)
            << here.log();
    }
}

// What the launcher stores, the game program reads the same, the awkward values too: one reading of
// the lines for both programs.
TEST(LauncherSettings, TheGameProgramReadsWhatTheLauncherStored) {
    LauncherFilesHere here;
    openLauncherLog();
    const std::vector<std::string> values = {"/games/trail ",
                                             "/games/trail\t",
                                             " /games/lead",
                                             "\t",
                                             "/games/in\"ner",
                                             "/games/trail\"",
                                             "\"/games/both\"",
                                             "\"",
                                             "\"\"",
                                             "/games/a=b",
                                             "#/games",
                                             "/games/x # note",
                                             "/games/Orvane \xc3\xa9t\xc3\xa9 \xe6\x97\xa5",
                                             "/games/end\r",
                                             "/x\xc2\x85y",
                                             "",
                                             "de"};
    for (const std::string& value : values) {
        LauncherSettings settings;
        settings.dataFolders[launcherGameKind] = value;
        settings.uiLanguage = value;
        saveLauncherConfig(settings);
        const std::string text = here.scratch.readText("launcher.cfg"); // read by the game program's rule below
        EXPECT_EQ(findLauncherSetting(text, "orvane.dataFolder"), value) << text;
        EXPECT_EQ(findLauncherSetting(text, "ui.language"), value) << text;
        LauncherSettings again;
        loadLauncherConfig(again);
        EXPECT_EQ(again.dataFolders[launcherGameKind], value) << text;
        EXPECT_EQ(again.uiLanguage, value) << text;
    }
    // A key written twice by hand: the later line, for both.
    here.scratch.write("launcher.cfg", "orvane.dataFolder = \"/first\"\norvane.dataFolder = \"/second\"\n");
    LauncherSettings settings;
    loadLauncherConfig(settings);
    EXPECT_EQ(settings.dataFolders[launcherGameKind], "/second");
    EXPECT_EQ(findLauncherSetting(here.scratch.readText("launcher.cfg"), "orvane.dataFolder"), "/second");
}

// A folder's name may hold tabs and other control characters that break no line: saved, it reads
// back as it was (the game program's reading of such a folder: FolderSetupTest).
TEST(LauncherSettings, TabsAndOtherControlCharactersRoundTrip) {
    LauncherFilesHere here;
    openLauncherLog();
    const std::vector<std::string> folders = {"/games/Orvane\tcopy", "/games/\tOrvane\t", "/x\x01\x1b[31m\x7f\x1fy",
                                              "/games/Orvane \xc3\xa9t\xc3\xa9", "/x\xc2\x80\xc2\x9fy"};
    for (const std::string& folder : folders) {
        LauncherSettings settings;
        settings.dataFolders[launcherGameKind] = folder;
        settings.uiLanguage = "f\tr";
        saveLauncherConfig(settings);
        const std::string text = here.scratch.readText("launcher.cfg");
        EXPECT_NE(text.find("\norvane.dataFolder = \"" + folder + "\"\n"), std::string::npos) << text;
        LauncherSettings again;
        loadLauncherConfig(again);
        EXPECT_EQ(again.dataFolders[launcherGameKind], folder);
        EXPECT_EQ(again.uiLanguage, "f\tr");
    }
    EXPECT_EQ(here.log().find("stored empty"), std::string::npos) << here.log();
}

TEST(LauncherSettings, AMissingFileKeepsTheDefaults) {
    LauncherFilesHere here;
    openLauncherLog();
    LauncherSettings settings;
    settings.windowWidth = 77;
    loadLauncherConfig(settings);
    EXPECT_EQ(settings.windowWidth, 77);
    EXPECT_EQ(settings.uiLanguage, "en");
    EXPECT_NE(here.log().find("\nlauncher.cfg not found, using defaults\n"), std::string::npos) << here.log();
}

TEST(LauncherLog, EveryLineIsWholeWhenThreadsLogTogether) {
    LauncherFilesHere here;
    openLauncherLog();
    const std::string longText(3000, 'x'); // longer than one formatting buffer
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &longText] {
            for (int i = 0; i < 200; ++i)
                launcherLog("thread %d line %d %s", t, i, longText);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::string log = here.log();
    ASSERT_EQ(log.rfind("=== Launcher started ", 0), 0u);
    int lines = 0;
    for (std::string_view line : splitLines(log)) {
        if (lines++ == 0)
            continue;
        ASSERT_EQ(line.rfind("thread ", 0), 0u);
        ASSERT_EQ(line.substr(line.size() - longText.size()), longText);
    }
    EXPECT_EQ(lines, 1 + 4 * 200);
}

// Texts from outside (a folder read from launcher.cfg, a server's answer, a package's names) go
// into the log with their control characters escaped: each call stays one line, and what a
// carriage return would hide on a terminal stays visible.
TEST(LauncherLog, TextsFromOutsideNeverStartALineOfTheirOwn) {
    LauncherFilesHere here;
    const std::string folder = here.scratch.path().string() + "/q\rdebugMode = 1\r#";
    here.scratch.write("launcher.cfg", "orvane.dataFolder = \"" + folder + "\"\nui.language = e\x1b[2Kn\n");
    openLauncherLog();
    LauncherSettings settings;
    loadLauncherConfig(settings);
    EXPECT_EQ(settings.dataFolders[launcherGameKind], folder); // kept as read: only its log line is escaped
    launcherLog("Update: the server answered %s", "1.2\r\nUpdate: installed\t\x7f\xc2\x85\xe2\x80\xa8\xe2\x80\xa9!");
    const std::string log = here.log();
    EXPECT_NE(log.find("\nLoaded launcher.cfg: ui.language=e\\x1b[2Kn orvane.dataFolder=" + here.scratch.path().string() +
                       "/q\\rdebugMode = 1\\r#\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nUpdate: the server answered 1.2\\r\\nUpdate: installed\\t\\x7f\\u0085\\u2028\\u2029!\n"),
              std::string::npos)
        << log;
    // cat -A's view of the file: no control character but the line ends, one line per call.
    const std::string visible = commandOutput("cat -A " + shellQuoted(here.scratch.file("launcher.log")));
    EXPECT_EQ(visible.find('^'), std::string::npos) << visible;
    const std::string lines = commandOutput("python3 -c " +
                                            shellQuoted("import sys\nt = open(sys.argv[1], newline='', encoding='utf-8').read()\n"
                                                        "print(len(t.splitlines()), t.count('\\n'))") +
                                            " " + shellQuoted(here.scratch.file("launcher.log")));
    const size_t lineFeeds = size_t(std::count(log.begin(), log.end(), '\n'));
    EXPECT_EQ(lines, std::to_string(lineFeeds) + " " + std::to_string(lineFeeds) + "\n");
    EXPECT_EQ(lineFeeds, 3u) << log; // the first line, the load and the call
}

// What a line puts in is written whole: a text with a NUL keeps it and what follows (escaped), and
// numbers of every width keep their value.
TEST(LauncherLog, EveryValueIsPutInWhole) {
    LauncherFilesHere here;
    openLauncherLog();
    const std::string narrator("N\0M", 3);
    const std::string_view folder("/games/orvane\0junk", 18);
    const char* missing = nullptr;
    launcherLog("Audio: narrator %s", narrator);
    launcherLog("folder '%s' (%s)", folder, fs::path(std::string("/a\0b", 4)));
    launcherLog("%s%s|%s", "first", std::string("\0", 1), missing);
    launcherLog("%d %u %lld %llu %zu 100%%", -12, 4000000000u, -9223372036854775807ll - 1, 18446744073709551615ull, size_t(7));
    launcherLog("no value");
    const std::string log = here.log();
    for (const char* line :
         {"\nAudio: narrator N\\x00M\n", "\nfolder '/games/orvane\\x00junk' (/a\\x00b)\n", "\nfirst\\x00|(null)\n",
          "\n-12 4000000000 -9223372036854775808 18446744073709551615 7 100%\n", "\nno value\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// A kill while launcher.cfg or the game's options file was saved leaves the save's temporary
// beside it: the next start removes it when its process is gone, and nothing else.
TEST(LauncherSettings, WhatAKilledSaveLeftIsRemovedAtTheNextStart) {
    LauncherFilesHere here;
    openLauncherLog();
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string gone = std::to_string(ended), running = std::to_string(getppid());
    here.scratch.write("launcher.cfg", "ui.language = fr\n");
    const struct {
        std::string name;
        bool kept;
    } files[] = {
        {"launcher.cfg.tmp." + gone + ".0", false},
        {"launcher.cfg.tmp." + gone + ".17", false},
        {"launcher.cfg.tmp." + running + ".1", false}, // a number that runs, but nobody writes it
        {"launcher.cfg.tmp.x", true},
        {"launcher.cfg.bak", true},
        {"launcher.log.tmp." + gone + ".0", true},
    };
    for (const auto& file : files)
        here.scratch.write(file.name, "ui.language = ");
    LauncherSettings settings;
    loadLauncherConfig(settings);
    EXPECT_EQ(settings.uiLanguage, "fr");
    for (const auto& file : files)
        EXPECT_EQ(fs::exists(here.scratch.path() / file.name), file.kept) << file.name;
    const std::string log = here.log();
    for (const char* n : {".0", ".17"})
        EXPECT_NE(log.find("\nRemoved launcher.cfg.tmp." + gone + n + ", left by a save of launcher.cfg that was cut off\n"),
                  std::string::npos)
            << log;
}

// In a PID namespace the launcher has the same process number at every start: what a killed save
// of an earlier run left at the names this run's saves come to neither blocks the settings nor stays.
TEST(LauncherSettings, WhatAnEarlierRunOfThisProcessNumberLeftBlocksNothing) {
    LauncherFilesHere here;
    openLauncherLog();
    const std::string path = getLauncherConfigPath().string();
    const std::string current = temporaryNameFor(path);
    const size_t dot = current.rfind('.');
    const unsigned long next = std::stoul(current.substr(dot + 1)) + 1;
    for (unsigned long n = next; n < next + 3; ++n)
        here.scratch.write(fs::path(current.substr(0, dot + 1) + std::to_string(n)).filename().string(), "ui.language = ");
    LauncherSettings settings;
    settings.uiLanguage = "de";
    saveLauncherConfig(settings);
    EXPECT_EQ(here.log().find("could not write launcher.cfg"), std::string::npos) << here.log();
    LauncherSettings read;
    loadLauncherConfig(read);
    EXPECT_EQ(read.uiLanguage, "de");
    EXPECT_NE(here.log().find("Removed launcher.cfg.tmp." + std::to_string(getpid()) + "." + std::to_string(next) +
                              ", left by a save of launcher.cfg that was cut off\n"),
              std::string::npos)
        << here.log();
    for (const auto& entry : fs::directory_iterator(here.scratch.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST(UserData, TheMainGamesSevenFoldersAndAFileThatBlocksOne) {
    for (bool blocked : {false, true}) {
        LauncherFilesHere here;
        openLauncherLog();
        if (blocked)
            here.scratch.write("UserData/Orvane/Masks", "a file");
        createUserDataFolders();
        createUserDataFolders(); // a second start changes nothing
        std::vector<std::string> top, made;
        for (const auto& entry : fs::directory_iterator(here.scratch.path() / "UserData"))
            top.push_back(entry.path().filename().string());
        for (const auto& entry : fs::directory_iterator(here.scratch.path() / "UserData" / "Orvane"))
            if (entry.is_directory())
                made.push_back(entry.path().filename().string());
        std::sort(made.begin(), made.end());
        EXPECT_EQ(top, std::vector<std::string>{"Orvane"});
        std::vector<std::string> expected = {"Backgrounds", "Exports", "GAME", "Languages", "Masks", "Saves", "SoundFonts"};
        if (blocked)
            expected.erase(expected.begin() + 4);
        EXPECT_EQ(made, expected);
        const std::string line = "\nUserData ready: " + (here.scratch.path() / "UserData").string() + "\n";
        const std::string log = here.log();
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_NE(log.find(line, log.find(line) + 1), std::string::npos) << log;
    }
}
