// The folder set-up: each kind of data folder gives its own summary line, current directory and
// folder values.
#include "audio/audio.h"
#include "data/data.h"
#include "data/launcherSetting.h"
#include "data/dataFolders.h"
#include "discFixtures.h"
#include "options/options.h"
#include "support/logCapture.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The set-up keeps its results in globals and moves the process's current directory, so this
// fixture resets that state before and after each test and starts in a folder of its own. SetUp
// makes "program" and "start" but leaves the user's folder missing. A test then adds marker files,
// calls setUp and compares the summary, the current directory and the globals.
class FolderSetupTest : public testing::Test {
protected:
    ScratchFolder scratch;
    fs::path root;    // the scratch folder as the file system names it
    fs::path program; // the program's folder
    fs::path home;    // the user's folder for the program's files (XDG_DATA_HOME/Zembra)
    // Optional, so that a test can end it, replace the starting folder and enter the new one.
    std::optional<CurrentDirectory> inStart;

    void SetUp() override {
        resetFolderSetupForTests();
        resetFileLayerForTests();
        // The expected texts are built from this path and compared with fs::current_path(), which
        // has symbolic links resolved. A temporary folder reached through a link would fail those
        // comparisons.
        root = fs::canonical(scratch.path());
        program = root / "program";
        home = root / "xdg" / "Zembra";
        fs::create_directories(program);
        fs::create_directories(root / "start");
        inStart.emplace(root / "start");
    }
    void TearDown() override {
        // Ended here, while the scratch folder still exists: the members are destroyed after
        // TearDown.
        inStart.reset();
        resetFolderSetupForTests();
        resetFileLayerForTests();
    }

    // Runs the set-up with these arguments after the program name; gives what it prints once the
    // log is open.
    std::string setUp(std::vector<std::string> args, std::optional<fs::path> programFolder = std::nullopt,
                      std::optional<fs::path> userDataHome = std::nullopt) {
        // Index 0 is the program's name, which the search for "--data" skips. It goes in before
        // the pointers are taken, since an insertion moves the strings.
        args.insert(args.begin(), "Zembra");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // The closing null is not counted in argc: {"--data", "x"} gives argc 3 and four pointers.
        argv.push_back(nullptr);
        // nullopt stands for the fixture's own folder, while an empty path is passed on as it is
        // and means that there is no such folder.
        setupFolders(int(args.size()), argv.data(), programFolder ? *programFolder : program,
                     userDataHome ? *userDataHome : home);
        // The set-up has already run when the capture starts, so the text returned is what
        // printStartupMessage logs.
        return captureLog([&] { printStartupMessage(); });
    }
    // "UserData" lies in the user's folder, or beside the program when it is already there.
    fs::path userRoot() const { return fs::is_directory(program / "UserData") ? program : home; }
    // userRoot looks at the disk on each call, so the expected paths follow a "UserData" folder
    // that a test creates midway.
    std::string userGame() const { return (userRoot() / "UserData" / "Orvane").string(); }
    std::string configuration() const { return (userRoot() / "UserData").string() + "/"; }
    static std::string here() { return fs::current_path().string(); }
};

TEST_F(FolderSetupTest, CopyOfTheDataGivenByRelativeDataFolderIsReadFromTheUserFolder) {
    scratch.write("start/games/orv/pursuit.pak", "marker");
    // The folder is relative to "start", where the fixture put the current directory.
    std::string summary = setUp({"--data", "games/orv"});
    const std::string data = (root / "start" / "games" / "orv").string();
    EXPECT_EQ(summary, "[MAIN] Copy of the data: data in " + data + " (read only), everything written in " + userGame() +
                           ", configuration in " + configuration() + "\n");
    EXPECT_EQ(here(), userGame());
    // The relative folder was made whole before the current directory moved.
    EXPECT_EQ(dataFolderPath, data + "/");
    // The file was written as "pursuit.pak", so the lookup must ignore case as well as use the
    // data folder instead of the current directory.
    EXPECT_TRUE(dataFileExists("PURSUIT.PAK"));
    EXPECT_TRUE(isUserFolderInUse());
    // These names are relative and work because the current directory is now the game's user
    // folder; "Saves/" is the folder checked on disk below.
    EXPECT_STREQ(getSavesFolder(), "Saves/");
    EXPECT_STREQ(getBackgroundsFolder(), "Backgrounds/");
    EXPECT_STREQ(getMasksFolder(), "Masks/");
    EXPECT_STREQ(getExportsFolder(), "Exports/");
    EXPECT_TRUE(fs::is_directory(userGame() + "/Saves"));
    EXPECT_TRUE(gameFilesCheckWanted);
    EXPECT_EQ(gameFilesSource.kind, 4);
    EXPECT_EQ(gameFilesSource.folder, fs::path(data));
    EXPECT_EQ(fileCheckPath, fs::path(userGame()) / "fileCheck.cfg");
    EXPECT_FALSE(isWindowsEdition());
    EXPECT_EQ(getUserDataFolder(), home / "UserData");
    // Nothing is written beside the program: a build tree or a system folder holds no saves.
    EXPECT_FALSE(fs::exists(program / "UserData"));
}

TEST_F(FolderSetupTest, APortableCopyKeepsItsUserDataBesideTheProgram) {
    scratch.write("start/PURSUIT.PAK", "marker");
    // This folder must exist before the set-up runs: its presence is what moves the user data from
    // the user's folder to the program's.
    fs::create_directories(program / "UserData");
    // With no argument and no launcher file, the starting folder is the data folder because it
    // holds PURSUIT.PAK.
    std::string summary = setUp({});
    const std::string data = (root / "start").string();
    EXPECT_EQ(summary, "[MAIN] Copy of the data: data in " + data + " (read only), everything written in " +
                           (program / "UserData" / "Orvane").string() + ", configuration in " + (program / "UserData").string() +
                           "/\n");
    EXPECT_EQ(here(), (program / "UserData" / "Orvane").string());
    EXPECT_TRUE(fs::is_directory(program / "UserData" / "Orvane" / "Saves"));
    EXPECT_EQ(getUserDataFolder(), program / "UserData");
    // SetUp did not create the user's folder, so its absence shows that the set-up left nothing
    // there.
    EXPECT_FALSE(fs::exists(home));
}

TEST_F(FolderSetupTest, WithoutAUsersFolderTheUserDataLiesBesideTheProgram) {
    scratch.write("start/PURSUIT.PAK", "marker");
    // The empty third argument takes the user's folder away; "UserData" is then created beside the
    // program although it was not there before.
    std::string summary = setUp({}, std::nullopt, fs::path());
    EXPECT_EQ(here(), (program / "UserData" / "Orvane").string()) << summary;
    EXPECT_EQ(getUserDataFolder(), program / "UserData");
}

TEST_F(FolderSetupTest, StoreInstallationIsFoundFromAFolderInsideIt) {
    const fs::path store = root / "store";
    for (const char* name : {"goggame-4702283519.info", "PURSUIT.PAK", "GAME.GOG", "GAME.INST"})
        scratch.write("store/" + std::string(name), "x");
    fs::create_directories(store / "docs");
    // Starts one level below the installation, so the set-up has to look in the parent folder.
    // Declared in the test body, it ends before TearDown ends the fixture's own directory.
    CurrentDirectory inDocs(store / "docs");
    std::string summary = setUp({});
    EXPECT_EQ(summary, "[MAIN] GOG/Steam installation: data in " + store.string() + " (read only), everything written in " +
                           userGame() + ", configuration in " + configuration() + "\n");
    EXPECT_EQ(getStoreInstallFolder(), store.string());
    // Both files were written as "x": the paths are reported from the names alone, without a
    // readable image behind them.
    EXPECT_EQ(getGameCdImagePath(), (store / "GAME.GOG").string());
    EXPECT_EQ(getGameCdCuePath(), (store / "GAME.INST").string());
    EXPECT_EQ(dataFolderPath, store.string() + "/");
}

TEST_F(FolderSetupTest, PlayersCdImageWithCueSheet) {
    if (!haveTool("genisoimage"))
        SKIP_WITHOUT_TOOL() << "genisoimage is missing";
    // ORVANE has to come first. Both rounds share one user folder, and the MORROWS round creates
    // "Saves/Windows", which the ORVANE round expects to be missing.
    for (const char* folder : {"ORVANE", "MORROWS"}) {
        // Clears what the round before found. The current directory may still be the user folder,
        // which does no harm as the disc folder is given as an absolute path.
        resetFolderSetupForTests();
        const fs::path disc = root / ("disc" + std::string(folder));
        fs::create_directories(disc);
        ASSERT_TRUE(makeIsoOf(scratch, scratch.file("game.iso"), {{std::string(folder) + "/PURSUIT.PAK", "marker"}}));
        // The image is passed by its folder, not by its own name: the set-up has to find the .bin
        // and the cue sheet in there.
        ASSERT_TRUE(wrapRawImage(scratch.file("game.iso"), (disc / "Orvane.bin").string(), 1, (disc / "Orvane.cue").string()));
        std::string summary = setUp({"--data", disc.string()});
        const std::string image = (disc / "Orvane.bin").string();
        EXPECT_EQ(summary, "[MAIN] Player's CD: data in " + disc.string() + " (read only), everything written in " + userGame() +
                               ", configuration in " + configuration() + ", everything from the CD image " + image + " (" +
                               folder + ")\n");
        EXPECT_EQ(getGameCdCuePath(), (disc / "Orvane.cue").string());
        EXPECT_EQ(getGameCdFolder(), folder);
        // Stops the test here if no image was opened, since the source's other fields would then
        // describe a plain folder.
        ASSERT_TRUE(gameFilesSource.image);
        EXPECT_EQ(gameFilesSource.folder, fs::path(image));
        EXPECT_EQ(gameFilesSource.folderInImage, folder);
        // The Windows edition keeps its data in "MORROWS" and its saves apart.
        const bool windows = std::string(folder) == "MORROWS";
        EXPECT_EQ(isWindowsEdition(), windows);
        EXPECT_EQ(gameFilesSource.kind, windows ? 5 : 4);
        EXPECT_STREQ(getSavesFolder(), windows ? "Saves/Windows/" : "Saves/");
        EXPECT_EQ(fs::is_directory(userGame() + "/Saves/Windows"), windows);
    }
}

TEST_F(FolderSetupTest, LauncherSettingNamesTheDataFolder) {
    scratch.write("elsewhere/PURSUIT.PAK", "marker");
    // Covers the forms the reader has to accept: a comment line, a value without quotes, and a
    // quoted value before a Windows line end. Neither the quotes nor the "\r" may become part of
    // the folder name.
    scratch.write("program/launcher.cfg",
                  "# launcher\nui.language = fr\norvane.dataFolder = \"" + (root / "elsewhere").string() + "\"\r\n");
    std::string summary = setUp({});
    EXPECT_EQ(summary, "[MAIN] Copy of the data: data in " + (root / "elsewhere").string() +
                           " (read only), everything written in " + userGame() + ", configuration in " + configuration() + "\n");
    EXPECT_EQ(readUiLanguageSetting(), "fr");
}

// Folder names from launcher.cfg and the command line reach the log as one line each: their line
// breaks and other control characters are escaped there, and used as they are.
TEST_F(FolderSetupTest, AFolderNameWithLineBreaksStaysOnTheSummarysLine) {
    // The text between the two "\r" is a valid setting. If the reader took a lone "\r" for a line
    // end, the folder name would be cut at "q" and debug mode switched on; the check of debugMode
    // below covers that.
    const std::string name = "q\rdebugMode = 1\r#\t\x1b[2K";
    const std::string shown = "q\\rdebugMode = 1\\r#\\t\\x1b[2K";
    scratch.write("elsewhere/" + name + "/PURSUIT.PAK", "marker");
    scratch.write("program/launcher.cfg", "orvane.dataFolder = \"" + (root / "elsewhere" / name).string() + "\"\n");
    std::string summary = setUp({});
    EXPECT_EQ(summary, "[MAIN] Copy of the data: data in " + (root / "elsewhere").string() + "/" + shown +
                           " (read only), everything written in " + userGame() + ", configuration in " + configuration() + "\n");
    // The escaped form is for the log; the path itself keeps the raw characters, or the folder
    // could not be opened.
    EXPECT_EQ(dataFolderPath, (root / "elsewhere" / name).string() + "/");
    EXPECT_FALSE(debugMode);
    resetFolderSetupForTests();
    // A line feed ends a line in launcher.cfg, so a name that holds one is tried through the
    // command line. The argument also wins over the launcher file, which is still in place.
    summary = setUp({"--data", (root / "start" / "a\nb\n").string()});
    EXPECT_EQ(summary, "[MAIN] Data folder not found: " + (root / "start").string() + "/a\\nb\\n\n");
}

// A folder whose name ends in a blank, a tab or a quote, or holds quotes, as the launcher stores it
// (between double quotes): the game program finds it there.
TEST_F(FolderSetupTest, AQuotedFolderFromTheLauncherIsTakenAsItStands) {
    // Just the outer pair of quotes may go. For "\"both\"" the stored value ends in two quotes:
    // the last closes the value, the one before it belongs to the folder name. Blanks inside the
    // quotes stay too.
    for (const std::string name : {"trail ", "trail\t", "trail\"", "in\"ner", "\"both\"", " lead"}) {
        resetFolderSetupForTests();
        scratch.write("elsewhere/" + name + "/PURSUIT.PAK", "marker");
        scratch.write("program/launcher.cfg", "orvane.dataFolder = \"" + (root / "elsewhere" / name).string() + "\"\n");
        setUp({});
        EXPECT_EQ(dataFolderPath, (root / "elsewhere" / name).string() + "/") << name;
    }
}

TEST_F(FolderSetupTest, TheLauncherFileBesideUserDataComesFirst) {
    // Where the launcher writes it: the user's folder; one beside the program counts only without it.
    scratch.write("program/launcher.cfg", "ui.language = it\ndebugMode = 1\n");
    scratch.write("xdg/Zembra/launcher.cfg", "ui.language = de\n");
    scratch.write("start/PURSUIT.PAK", "marker");
    setUp({});
    EXPECT_EQ(readUiLanguageSetting(), "de");
    // The program's file sets debugMode, the user's file does not. False shows that one file is
    // chosen and the two are not merged.
    EXPECT_FALSE(debugMode);
    // Joining an empty path adds a closing separator, and fs::path compares "a/b" and "a/b/" as
    // different, so the separator is part of the expected result.
    EXPECT_EQ(findUserRoot(program, home), home / "");
    // A portable copy: both programs use the folder beside them.
    fs::create_directories(program / "UserData");
    // The first run has already made "UserData" in the user's folder; the one beside the program
    // still takes precedence.
    EXPECT_EQ(findUserRoot(program, home), program / "");
    resetFolderSetupForTests();
    setUp({});
    EXPECT_EQ(readUiLanguageSetting(), "it");
    EXPECT_TRUE(debugMode);
    // With neither folder known the result is empty, without a separator that would turn it into
    // the root folder.
    EXPECT_EQ(findUserRoot(fs::path(), fs::path()), fs::path());
}

// launcher.cfg is read whole or not at all, as the launcher reads it: a file larger than the
// launcher's limit gives neither program a setting, and the log says why.
TEST_F(FolderSetupTest, ALauncherFileIsReadWholeUpToTheLimitAndNotAtAllAbove) {
    // The last size that is accepted and the first that is refused.
    for (const size_t size : {maxLauncherFileBytes, maxLauncherFileBytes + 1}) {
        SCOPED_TRACE(size);
        resetFolderSetupForTests();
        const std::string first = "ui.language = fr\n", last = "orvane.dataFolder = beyond\n";
        // One setting opens the file and one closes it, with a single long comment line between. A
        // read cut at the limit would still find the first and so give "fr" where nothing is
        // expected. The 1 taken off is the line feed after the padding.
        const std::string text = first + std::string(size - first.size() - last.size() - 1, '#') + "\n" + last;
        ASSERT_EQ(text.size(), size);
        scratch.write("program/launcher.cfg", text);
        const std::string log = setUp({});
        const bool whole = size <= maxLauncherFileBytes;
        EXPECT_EQ(readUiLanguageSetting(), whole ? "fr" : "");
        EXPECT_EQ(readLauncherSetting("orvane.dataFolder"), whole ? "beyond" : "");
        const std::string line = "[MAIN] WARNING: " + (program / "launcher.cfg").string() +
                                 " cannot be read (larger than 1048576 bytes): the launcher's settings are not used\n";
        EXPECT_EQ(log.find(line) != std::string::npos, !whole) << log;
        // Equal positions mean at most one mention; for the accepted size both searches give npos,
        // which passes as well.
        EXPECT_EQ(log.find("launcher.cfg"), log.rfind("launcher.cfg")) << log; // one line, however often it was read
    }
}

TEST_F(FolderSetupTest, RelativeLauncherSettingIsTakenFromTheStartingFolder) {
    scratch.write("start/mine/PURSUIT.PAK", "marker");
    // Written without quotes or blanks around "=". The file lies in "program", so a folder taken
    // relative to the file would be "program/mine", which does not exist.
    scratch.write("program/launcher.cfg", "orvane.dataFolder=mine\n");
    std::string summary = setUp({});
    EXPECT_NE(summary.find("data in " + (root / "start" / "mine").string() + " (read only)"), std::string::npos) << summary;
    EXPECT_EQ(dataFolderPath, (root / "start" / "mine").string() + "/");
}

TEST_F(FolderSetupTest, DefaultDataFolderInTheUserDataFolder) {
    // The order matters: once "program/UserData" exists, it is preferred to the user's folder, so
    // the case in the user's folder has to run before it.
    for (const char* userData : {"xdg/Zembra/UserData", "program/UserData"}) {
        resetFolderSetupForTests();
        // The round before left the current directory in the user folder, so each round enters
        // "start" again. It holds no game data, which leaves the default folder to be found.
        CurrentDirectory inStart(root / "start");
        scratch.write(std::string(userData) + "/Orvane/GAME/Pursuit.Pak", "marker");
        std::string summary = setUp({});
        // Confirms that the helper points at the folder this round is about before the summary is
        // compared with it.
        EXPECT_EQ(userGame(), (root / userData / "Orvane").string());
        EXPECT_NE(summary.find("data in " + userGame() + "/GAME (read only)"), std::string::npos) << summary;
    }
}

TEST_F(FolderSetupTest, DataFolderThatDoesNotExist) {
    std::string summary = setUp({"--data", "nowhere"});
    // The relative name is shown in full, so the message tells where the search took place.
    EXPECT_EQ(summary, "[MAIN] Data folder not found: " + (root / "start" / "nowhere").string() + "\n");
    EXPECT_EQ(unusableDataFolder, (root / "start" / "nowhere").string());
    // A failed set-up leaves the current directory alone and asks for no check of the game files.
    EXPECT_EQ(here(), (root / "start").string());
    EXPECT_FALSE(gameFilesCheckWanted);
}

// The narrator help names, in every language, Voices/ of the data folder for the older games and
// UserData/Orvane/Voices/ of the user's folder for the fifth game: a narrator put where the help
// says is the one that the program lists once its folders are set up.
TEST_F(FolderSetupTest, TheNarratorHelpNamesTheFolderTheNarratorsAreListedFrom) {
    const struct {
        const char* game;
        const char* marker;      // the game's file in its data folder
        const char* namedInHelp; // the folder that the help names
        bool inUserFolder;       // the named folder lies in the user's folder, else in the data folder
    } cases[] = {{"Veldrake", "LISTBOD2.PAK", "Voices/", false}, {"Orvane", "PURSUIT.PAK", "UserData/Orvane/Voices/", true}};
    for (const auto& c : cases) {
        // The text is looked up for languages 0 to 4, so a translation that names another folder
        // fails with its number in the message.
        for (int language = 0; language < 5; ++language)
            EXPECT_NE(std::string(optionsText(90, language)).find(c.namedInHelp), std::string::npos)
                << c.game << ", language " << language << ": " << optionsText(90, language);
        // Leaves the starting folder, replaces it and enters the new one. Without this the marker
        // of the first game would still be there when the second is tried.
        inStart.reset();
        fs::remove_all(root / "start");
        scratch.write(std::string("start/") + c.marker, "marker");
        inStart.emplace(root / "start");
        resetFolderSetupForTests();
        resetFileLayerForTests();
        const fs::path narrator = (c.inUserFolder ? home : root / "start") / c.namedInHelp / "Anna";
        // scratch.write takes names below the scratch folder, so the root is taken off again: the
        // first case gives "start/Voices/Anna/000000.voc", the second
        // "xdg/Zembra/UserData/Orvane/Voices/Anna/000000.voc".
        scratch.write((narrator / "000000.voc").lexically_relative(root).string(), "voice 0");
        setUp({});
        // The whole list is compared, so a narrator picked up from a second folder would fail too.
        EXPECT_EQ(listNarrators(), std::vector<std::string>{"Anna"}) << c.game << ": the program works in " << here();
    }
}

TEST_F(FolderSetupTest, OtherGamesUseTheirFolderInPlace) {
    scratch.write("start/LISTBOD2.PAK", "marker");
    std::string summary = setUp({});
    EXPECT_EQ(summary, "");
    EXPECT_EQ(here(), (root / "start").string());
    // An empty path stands for the current directory, which is the data folder itself here.
    EXPECT_EQ(dataFolderPath, "");
    EXPECT_EQ(getUserFolder(), "");
    EXPECT_FALSE(gameFilesCheckWanted);
    EXPECT_FALSE(isUserFolderInUse());
    EXPECT_STREQ(getBackgroundsFolder(), "backgrounds_custom/");
    EXPECT_STREQ(getExportsFolder(), "backgrounds_export/");
    EXPECT_FALSE(fs::exists(program / "UserData"));
}

TEST_F(FolderSetupTest, DebugModeUsesACopyInPlace) {
    scratch.write("start/PURSUIT.PAK", "marker");
    const std::string data = (root / "start").string();
    struct Case {
        std::vector<std::string> args;
        std::string launcher;
        bool debug;
    };
    // Of "--debug" and "--final" the later one counts, and either beats the launcher's setting.
    // That setting is on for "1" and "true" but not for "True".
    const Case cases[] = {
        {{"--debug"}, "", true},
        {{"--debug", "--game", "x", "--final"}, "", false},
        {{"--final", "--debug"}, "", true},
        {{}, "debugMode = 1\n", true},
        {{}, "debugMode = true\n", true},
        {{}, "debugMode = True\n", false},
        {{"--final"}, "debugMode = true\n", false},
    };
    for (const Case& c : cases) {
        resetFolderSetupForTests();
        // A round without debug mode moves to the user folder, so each round starts again in the
        // data folder.
        CurrentDirectory inData(data);
        // Written in each round, also when empty, so that the setting of an earlier round does not
        // linger.
        scratch.write("program/launcher.cfg", c.launcher);
        std::string summary = setUp(c.args);
        EXPECT_EQ(debugMode, c.debug) << c.launcher;
        if (c.debug) {
            EXPECT_EQ(summary, "[MAIN] Debug mode, copy of the data: everything in " + data + "\n");
            EXPECT_EQ(here(), data);
            EXPECT_EQ(dataFolderPath, "");
            EXPECT_TRUE(gameFilesCheckWanted);
            EXPECT_EQ(fileCheckPath, fs::path(data) / "fileCheck.cfg");
        } else {
            // rfind with position 0 can match at the very start alone, so this tests for a prefix.
            EXPECT_EQ(summary.rfind("[MAIN] Copy of the data: data in " + data, 0), 0u) << summary;
        }
    }
}

TEST_F(FolderSetupTest, DebugModeWithAStoreInstallationStillUsesTheUserFolder) {
    for (const char* name : {"goggame-4702283519.info", "PURSUIT.PAK"})
        scratch.write("store/" + std::string(name), "x");
    std::string summary = setUp({"--debug", "--data", (root / "store").string()});
    // The store's marker file outweighs debug mode: the mode is named in the summary, but the
    // files are still written in the user folder.
    EXPECT_EQ(summary.rfind("[MAIN] GOG/Steam installation (debug mode): data in " + (root / "store").string(), 0), 0u)
        << summary;
    EXPECT_EQ(here(), userGame());
    EXPECT_EQ(getGameCdImagePath(), ""); // no "GAME.GOG" there
}

TEST_F(FolderSetupTest, UnusableUserFolderFallsBackToTheDataFolder) {
    scratch.write("start/PURSUIT.PAK", "marker");
    // A plain file with the folder's name makes it impossible to create "UserData/Orvane" below
    // it.
    scratch.write("xdg/Zembra/UserData", "a file where the folder should be");
    std::string summary = setUp({});
    // No "UserData" folder lies beside the program, so userGame() still names the folder in the
    // user's home that could not be made.
    EXPECT_EQ(summary, "[MAIN] Cannot use the user folder " + userGame() + ": data folder used\n");
    EXPECT_EQ(here(), (root / "start").string());
    EXPECT_EQ(dataFolderPath, "");
    EXPECT_TRUE(gameFilesCheckWanted);
    EXPECT_EQ(fileCheckPath, root / "start" / "fileCheck.cfg");
}

TEST_F(FolderSetupTest, WithoutAProgramFolderTheUserFolderLiesInTheDataFolder) {
    scratch.write("start/PURSUIT.PAK", "marker");
    // Both folders are empty paths, which leaves the data folder as the place for "UserData".
    std::string summary = setUp({}, fs::path(), fs::path());
    const std::string data = (root / "start").string();
    EXPECT_EQ(summary, "[MAIN] Copy of the data: data in " + data + " (read only), everything written in " + data +
                           "/UserData/Orvane, configuration in " + data + "/UserData/\n");
    EXPECT_EQ(here(), data + "/UserData/Orvane");
}

TEST_F(FolderSetupTest, LongDataFolderIsKeptWhole) {
    std::string deep = "start";
    // Each step adds 41 characters to the 5 of "start", so the loop stops after 17 steps at 702.
    // The length comes from depth because a single name of that size is beyond what common file
    // systems allow.
    while (deep.size() < 700)
        deep += "/a_rather_long_folder_name_of_forty_chars";
    scratch.write(deep + "/PURSUIT.PAK", "marker");
    std::string summary = setUp({"--data", (root / deep).string()});
    EXPECT_EQ(dataFolderPath, (root / deep).string() + "/");
    EXPECT_GT(dataFolderPath.size(), 700u);
    EXPECT_TRUE(dataFileExists("PURSUIT.PAK"));
}

TEST_F(FolderSetupTest, DataArgumentRules) {
    auto argument = [](std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        // There is no closing null here, unlike in setUp, so the count has to bound the search: a
        // final "--data" has no value to read.
        return getDataFolderArgument(int(argv.size()), argv.data()).string();
    };
    // The first "--data" wins, and the option's name is matched with its case.
    EXPECT_EQ(argument({"Zembra", "--data", "a", "--data", "b"}), "a");
    EXPECT_EQ(argument({"Zembra", "--data"}), "");
    EXPECT_EQ(argument({"Zembra", "--DATA", "a"}), "");
    EXPECT_EQ(argument({"--data", "a"}), ""); // index 0 is the program
}

} // namespace
