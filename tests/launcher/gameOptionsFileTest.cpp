// The game's options file through the launcher: its own keys read and rewritten in place, the
// missing ones appended in table order, every other byte of the file kept; a file that cannot be
// read or written stays as it was.
#include "gameFolderFixture.h"
#include "support/endedProcess.h"
#include "support/folderSyncRule.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

class GameOptionsFileTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        touch("data/PURSUIT.PAK");
    }
    std::string optionsFile() const { return "launcherFiles/UserData/veld_remaster.cfg"; }
    LauncherSettings loaded() {
        LauncherSettings settings;
        loadGameOptions(folder("data"), settings);
        return settings;
    }
    // saveGameOptions while no file may grow past `limit` bytes (a write past it fails with EFBIG).
    bool saveUnderFileSizeLimit(const LauncherSettings& settings, size_t limit) {
        struct rlimit saved {};
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = rlim_t(limit);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = saveGameOptions(folder("data"), settings);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        return written;
    }
};

// A file as the game program writes it, with CR LF line ends.
const char* const gameLayout = "# Orvane: Newlume - options (written by the launcher and the game)\r\n"
                               "\r\n"
                               "# Screen\r\n"
                               "graphics.fullscreen = false\r\n"
                               "graphics.frameLimit = 60\r\n"
                               "graphics.vsync = true\r\n"
                               "graphics.aspect = 0\r\n"
                               "\r\n"
                               "# Audio\r\n"
                               "audio.musicVolume = 100\r\n"
                               "audio.soundFont = \"my font.sf2\"\r\n"
                               "gamedata.language = \"\"\r\n"
                               "cheats.enabled = true\r\n"
                               "controls.up = key:Up, key:W\r\n"
                               "touch.stick = 0.1000 0.8000 100\r\n"
                               "touch.opacity = 70\r\n"
                               "debug.logLifeScripts = true\r\n";

TEST_F(GameOptionsFileTest, savingOverTheGamesFileChangesOnlyOwnedValuesAndAppendsTheMissingLines) {
    scratch.write(optionsFile(), gameLayout);
    scratch.write("before.cfg", gameLayout);
    LauncherSettings settings = loaded();
    EXPECT_EQ(settings.bindings[0].size(), 2u);
    settings.frameLimit = 144;
    settings.fullscreen = true;
    settings.gamedataLanguage = "FRANCAIS";
    ASSERT_TRUE(saveGameOptions(folder("data"), settings));

    // diff's own account: three lines changed in place, the missing owned lines added at the end.
    const std::string diff = commandOutput("diff " + shellQuoted(folder("before.cfg")) + " " +
                                           shellQuoted(folder(optionsFile())) + " | tr -d '\\r'");
    EXPECT_EQ(diff.substr(0, diff.find("17a18")),
              "4,5c4,5\n< graphics.fullscreen = false\n< graphics.frameLimit = 60\n---\n> graphics.fullscreen = true\n"
              "> graphics.frameLimit = 144\n12c12\n< gamedata.language = \"\"\n---\n> gamedata.language = \"FRANCAIS\"\n");
    const std::string text = scratch.readText(optionsFile());
    ASSERT_EQ(text.compare(0, 20, std::string(gameLayout).substr(0, 20)), 0);
    const std::string appended = text.substr(text.find("debug.logLifeScripts = true\r\n") + 29);
    EXPECT_EQ(appended.substr(0, appended.find("controls.")),
              "graphics.resolution = 0\r\ngraphics.integerScale = 0\r\ngraphics.integerResolution = 0\r\n"
              "postprocessing.filmGrain = false\r\npostprocessing.scanlines = false\r\npostprocessing.scanlineLevel = 2\r\n"
              "postprocessing.bloom = false\r\npostprocessing.ssao = false\r\npostprocessing.antialiasing = 0\r\n"
              "graphics.customBackgrounds = false\r\ngraphics.enhancedText = false\r\ngraphics.renderer = auto\r\n"
              "audio.soundVolume = 100\r\naudio.voices = \"\"\r\ncontroller.modernStick = true\r\n"
              "controller.vibration = true\r\n");
    // Eleven control lines appended ("up" was there), in table order, and no doubled CR anywhere.
    EXPECT_EQ(appended.find("controls.up"), std::string::npos);
    EXPECT_LT(appended.find("controls.down = "), appended.find("controls.options = "));
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
    EXPECT_NE(log().find("Wrote to veld_remaster.cfg: gamedata.language = \"FRANCAIS\"; graphics.frameLimit = 144"),
              std::string::npos);

    // Saved again unchanged: nothing moves, nothing is appended twice.
    ASSERT_TRUE(saveGameOptions(folder("data"), settings));
    EXPECT_EQ(scratch.readText(optionsFile()), text);
}

TEST_F(GameOptionsFileTest, foreignLinesCommentsAndOddBytesAreKeptByteForByte) {
    const std::string before = std::string("# a comment\n  graphics.fullscreen = true\r\n# graphics.fullscreen = true\n"
                                           "no equals sign here\r\nsomething.else = \"kept\"   \n\xff\xfe odd = bytes \x01\n") +
                               std::string("nul\0byte = 1\n", 13) + "lone\rcarriage = 1\r\n" +
                               "graphics.fullscreen=false\n   \t\n" + "audio.musicVolume = 7";
    const std::string after = std::string("# a comment\ngraphics.fullscreen = true\r\n# graphics.fullscreen = true\n"
                                          "no equals sign here\r\nsomething.else = \"kept\"   \n\xff\xfe odd = bytes \x01\n") +
                              std::string("nul\0byte = 1\n", 13) + "lone\rcarriage = 1\r\n" +
                              "graphics.fullscreen = true\n   \t\n" + "audio.musicVolume = 7\n" + "gamedata.language = \"\"\n";
    LauncherSettings settings;
    settings.fullscreen = true;
    settings.musicVolume = 7;
    const std::string merged = mergeGameOptionsText(before, settings);
    EXPECT_EQ(merged.substr(0, after.size()), after);
    // Without loaded options the control lines are not the launcher's: none is appended.
    EXPECT_EQ(merged.find("controls."), std::string::npos);
    EXPECT_EQ(merged.compare(merged.size() - 28, 28, "controller.vibration = true\n"), 0);
    // A last line cut after its CR only gets its LF: no doubled CR.
    EXPECT_EQ(mergeGameOptionsText("x = 1\r\ny = 2\r", settings).substr(0, 31), "x = 1\r\ny = 2\r\ngamedata.language");
}

TEST_F(GameOptionsFileTest, valuesAsLoadedAndWrittenBack) {
    struct Case {
        const char* line;
        const char* writtenBack; // the owned line the next save writes
    };
    const Case cases[] = {
        {"postprocessing.scanlineLevel = 9", "postprocessing.scanlineLevel = 4"},
        {"postprocessing.scanlineLevel = 0", "postprocessing.scanlineLevel = 1"},
        {"audio.musicVolume = -5", "audio.musicVolume = 0"},
        {"audio.soundVolume = 250", "audio.soundVolume = 100"},
        {"graphics.frameLimit = 5000", "graphics.frameLimit = 5000"},
        {"graphics.frameLimit = fast", "graphics.frameLimit = 0"},
        {"graphics.aspect = 3px", "graphics.aspect = 3"},
        {"graphics.vsync = yes", "graphics.vsync = false"},
        {"graphics.vsync = 1", "graphics.vsync = true"},
        {"graphics.fullscreen = TRUE", "graphics.fullscreen = false"},
        {"graphics.renderer = \"opengl\"", "graphics.renderer = opengl"},
        {"audio.voices = \"Mon narrateur\"", "audio.voices = \"Mon narrateur\""},
        {"audio.voices = \"Mon\tnarrateur\"", "audio.voices = \"Mon\tnarrateur\""}, // a tab breaks no line
        {"audio.voices = \"Mon\vnarrateur\"", "audio.voices = \"Mon\vnarrateur\""}, // nor does a vertical tab here
        {"gamedata.language=DEUTSCH", "gamedata.language = \"DEUTSCH\""},
        {"controls.run = key:Left Shift, pad:b, nonsense", "controls.run = key:Left Shift, pad:b"},
        {"controls.up =", "controls.up = "},
        {"controls.map = pad:back", "controls.map = pad:back"},
        {"controls.jump = key:J", "controls.jump = key:J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        scratch.write(optionsFile(), std::string(c.line) + "\n");
        const LauncherSettings settings = loaded();
        ASSERT_TRUE(saveGameOptions(folder("data"), settings));
        const std::string text = scratch.readText(optionsFile());
        EXPECT_EQ(text.substr(0, text.find('\n')), c.writtenBack);
    }
}

// A narrator is chosen by its folder's name, which may hold what breaks a line for some other
// reader (CR, NEL, LS, PS, a Windows-1252 ellipsis): read from the file, it is written back as it
// was and reads the same at the next start. A name no line can hold (a line feed) is not written:
// the file keeps the narrator it named, and the log says which setting.
TEST_F(GameOptionsFileTest, aNarratorIsNeverEmptied) {
    const std::vector<std::string> names = {"Mon\rnarrateur", "Mon narrateur\r",  "Mon\xc2\x85narrateur",
                                            "Mon\xe2\x80\xa8narrateur", "Mon\xe2\x80\xa9narrateur", "Mon narrateur\x85",
                                            std::string("Mon\0narrateur", 14)};
    for (const std::string& name : names) {
        SCOPED_TRACE(escapeControlCharacters(name));
        const std::string line = "audio.voices = \"" + name + "\"";
        scratch.write(optionsFile(), "cheats.enabled = true\n" + line + "\n");
        LauncherSettings settings = loaded();
        EXPECT_EQ(settings.voices, name);
        ASSERT_TRUE(saveGameOptions(folder("data"), settings)); // as PLAY and the exit do
        const std::string text = scratch.readText(optionsFile());
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << escapeControlCharacters(text);
        // The log tells the whole line, escaped, and the settings written after it.
        EXPECT_NE(log().find(escapeControlCharacters(line) + "; controller."), std::string::npos) << log();
        EXPECT_EQ(loaded().voices, name);
    }
    EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();

    scratch.write(optionsFile(), "audio.voices = \"Mon narrateur\"\n");
    LauncherSettings settings = loaded();
    settings.voices = "Mon\naudio.musicVolume = 0";
    ASSERT_TRUE(saveGameOptions(folder("data"), settings));
    const std::string text = scratch.readText(optionsFile());
    EXPECT_EQ(text.substr(0, text.find('\n')), "audio.voices = \"Mon narrateur\"");
    EXPECT_EQ(loaded().voices, "Mon narrateur");
    EXPECT_EQ(loaded().musicVolume, 100);
    EXPECT_NE(log().find("\nERROR: audio.voices \"Mon\\naudio.musicVolume = 0\" holds a line feed, which "
                         "veld_remaster.cfg cannot hold: the file keeps \"Mon narrateur\"\n"),
              std::string::npos)
        << log();
}

TEST_F(GameOptionsFileTest, aMissingFileGivesDefaultsAndTheFirstSaveWritesTheOwnedLinesInOrder) {
    LauncherSettings settings;
    settings.vibration = false;
    settings.frameLimit = 30;
    settings.bindings.clear();
    loadGameOptions(folder("data"), settings);
    EXPECT_TRUE(settings.vibration);
    EXPECT_EQ(settings.frameLimit, 60);
    ASSERT_EQ(settings.bindings.size(), 12u);
    EXPECT_EQ(settings.bindings[0], makeDefaultActionBindings(0));
    EXPECT_TRUE(settings.bindings[8].empty());
    EXPECT_NE(log().find("No veld_remaster.cfg in the data folder yet (default settings, first language)"), std::string::npos);

    ASSERT_TRUE(saveGameOptions(folder("data"), settings));
    const std::string text = scratch.readText(optionsFile());
    const std::vector<std::string_view> lines = splitLines(text);
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[0], "gamedata.language = \"\"");
    EXPECT_EQ(lines[21], "controller.vibration = true");
    EXPECT_EQ(lines[22].substr(0, 14), "controls.up = ");
    EXPECT_EQ(lines[30], "controls.map = ");
    EXPECT_EQ(lines[33].substr(0, 19), "controls.options = ");
}

TEST_F(GameOptionsFileTest, aFileThatCannotBeReadGivesDefaultsAndIsNeverOverwritten) {
    fs::create_directories(folder(optionsFile()));
    scratch.write(optionsFile() + "/inside", "kept");
    LauncherSettings settings = loaded();
    EXPECT_EQ(settings.frameLimit, 60);
    EXPECT_NE(log().find("ERROR: cannot read " + folder(optionsFile()) + " (a folder, not a regular file)"), std::string::npos)
        << log();
    EXPECT_FALSE(saveGameOptions(folder("data"), settings));
    EXPECT_EQ(scratch.readText(optionsFile() + "/inside"), "kept");
    EXPECT_NE(log().find("ERROR: could not write " + folder(optionsFile())), std::string::npos);
}

TEST_F(GameOptionsFileTest, aReadOnlyFileStaysAsItIs) {
    scratch.write(optionsFile(), "graphics.frameLimit = 90\r\ncheats.enabled = true\r\n");
    fs::permissions(folder(optionsFile()), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    LauncherSettings settings = loaded();
    EXPECT_EQ(settings.frameLimit, 90);
    settings.frameLimit = 30;
    EXPECT_FALSE(saveGameOptions(folder("data"), settings));
    EXPECT_EQ(scratch.readText(optionsFile()), "graphics.frameLimit = 90\r\ncheats.enabled = true\r\n");
    EXPECT_NE(log().find("(read-only, or a protected folder)"), std::string::npos);
    // The next load gives the old values back, not the edited ones.
    EXPECT_EQ(loaded().frameLimit, 90);
}

TEST_F(GameOptionsFileTest, aWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    const std::string old = "graphics.frameLimit = 90\ncheats.enabled = true\n";
    scratch.write(optionsFile(), old);
    LauncherSettings settings = loaded();
    settings.frameLimit = 30;
    // A file-size limit below the new file's size: the write fails after its first bytes.
    EXPECT_FALSE(saveUnderFileSizeLimit(settings, 100));
    EXPECT_EQ(scratch.readText(optionsFile()), old);

    for (const fs::directory_entry& entry : fs::directory_iterator(userData()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_EQ(loaded().frameLimit, 90);
}

// The new file was renamed into place but its folder could not be synced: the options are saved,
// and the log says the folder's sync failed.
TEST_F(GameOptionsFileTest, aFileWrittenWhoseFolderCannotBeSyncedCountsAsSaved) {
    scratch.write(optionsFile(), "graphics.frameLimit = 90\n");
    LauncherSettings settings = loaded();
    settings.frameLimit = 30;
    bool saved = false;
    {
        FolderSyncRule rule(EIO);
        saved = saveGameOptions(folder("data"), settings);
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(loaded().frameLimit, 30);
    EXPECT_EQ(log().find("could not write"), std::string::npos) << log();
    EXPECT_NE(log().find("Wrote to veld_remaster.cfg: "), std::string::npos) << log();
    EXPECT_NE(log().find("ERROR: " + folder(optionsFile()) +
                         " was written, but its folder could not be synced (cannot sync the folder "),
              std::string::npos)
        << log();
}

// A write that fails for a reason other than a protection (here the file-size limit, as a full disk
// or EIO) is told with its reason, not as a read-only file. The limit leaves room for the log's line
// but not for the options file.
TEST_F(GameOptionsFileTest, aWriteThatFailsIsToldWithItsReason) {
    const std::string old = "graphics.frameLimit = 90\n";
    scratch.write(optionsFile(), old);
    LauncherSettings settings = loaded();
    settings.frameLimit = 30;
    const size_t logBytes = log().size();
    ASSERT_GT(mergeGameOptionsText(old, settings).size(), logBytes + 600);
    EXPECT_FALSE(saveUnderFileSizeLimit(settings, logBytes + 600));
    EXPECT_EQ(scratch.readText(optionsFile()), old);
    EXPECT_EQ(log().find("read-only, or a protected folder"), std::string::npos) << log();
    EXPECT_NE(log().find("ERROR: could not write " + folder(optionsFile()) + ": cannot write "), std::string::npos)
        << log();
    EXPECT_NE(log().find(std::strerror(EFBIG)), std::string::npos) << log();
}

TEST_F(GameOptionsFileTest, whatAKilledSaveLeftIsRemovedAtTheNextLoad) {
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string gone = optionsFile() + ".tmp." + std::to_string(ended) + ".3";
    const std::string running = optionsFile() + ".tmp." + std::to_string(getppid()) + ".3";
    scratch.write(optionsFile(), "graphics.frameLimit = 90\n");
    for (const std::string& name : {gone, running, optionsFile() + ".tmp.3"})
        scratch.write(name, "graphics.frame");
    EXPECT_EQ(loaded().frameLimit, 90);
    EXPECT_FALSE(fs::exists(folder(gone)));
    EXPECT_FALSE(fs::exists(folder(running))); // a number that runs, but nobody writes it
    EXPECT_TRUE(fs::exists(folder(optionsFile() + ".tmp.3")));
    EXPECT_NE(log().find("\nRemoved veld_remaster.cfg.tmp." + std::to_string(ended) +
                         ".3, left by a save of veld_remaster.cfg that was cut off\n"),
              std::string::npos)
        << log();
}

} // namespace
