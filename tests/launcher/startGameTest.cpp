// Starting the game program: a stub in its place writes its working folder, its arguments and its
// open descriptors to a file, which the test waits for.
#include "gameFolderFixture.h"

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a program folder with blanks in its name, holding the stub, and a data folder
// with blanks and an apostrophe in its name. A test calls startGame and compares its result, the
// stub's record and the launcher's log. A path that was split or quoted wrongly on the way would
// show in the record.
class StartGameTest : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        // The tests append "Zembra" and "record.txt" straight to this string, so it has to end in
        // a slash.
        programFolder = folder("launcher with blanks") + "/";
        installStubGame("launcher with blanks");
        setGameProgramFolderForTests(programFolder);
        touch("the game's data/PURSUIT.PAK");
        settings.dataFolders[folderKindOrvane] = folder("the game's data");
    }
    void TearDown() override {
        setGameProgramFolderForTests("");
        GameFolderTest::TearDown();
    }
    std::string record() { return takeStubRecord("launcher with blanks"); }
    std::string programFolder;
    LauncherSettings settings;
};

TEST_F(StartGameTest, theArgumentsArriveOneByOne) {
    struct Case {
        bool debug;
        const char* language;
        const char* arguments;
    };
    // Debug mode gives --debug, otherwise --final; an empty language leaves out --lang altogether.
    // The last case holds blanks, both kinds of quotes, a dollar sign and a semicolon, and must
    // still arrive as one argument, as it would not if a shell split or expanded it.
    const Case cases[] = {
        {true, "", "[--game]\n[orvane]\n[--debug]\n"},
        {false, "FRANCAIS", "[--game]\n[orvane]\n[--final]\n[--lang]\n[FRANCAIS]\n"},
        {false, "INSTALLED", "[--game]\n[orvane]\n[--final]\n[--lang]\n[INSTALLED]\n"},
        {true, "Es \"pa\xc3\xb1ol\" 'x' $HOME;", "[--game]\n[orvane]\n[--debug]\n[--lang]\n[Es \"pa\xc3\xb1ol\" 'x' $HOME;]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        settings.debugMode = c.debug;
        settings.gamedataLanguage = c.language;
        ASSERT_EQ(startGame(settings, "orvane"), 0);
        const std::string text = record();
        // The record's first line is the working folder, so the arguments begin after its newline
        // and end where "total" first occurs. An argument containing that word would cut the
        // comparison short.
        const size_t argumentsStart = text.find('\n') + 1;
        EXPECT_EQ(text.substr(argumentsStart, text.find("total") - argumentsStart), c.arguments);
    }
    EXPECT_NE(log().find("Starting Zembra --game orvane --final --lang FRANCAIS (working folder " + folder("the game's data") +
                         ")\nZembra started\n"),
              std::string::npos)
        << log();
}

TEST_F(StartGameTest, theGameStartsInItsWorkingFolderWithNothingButTheStandardStreams) {
    // A descriptor that an exec would hand down.
    const int open = ::open(folder("inherited.marker").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(open, 0);
    ASSERT_EQ(startGame(settings, "orvane"), 0);
    // The record is taken before the marker is closed, so the descriptor is open throughout the
    // start. Closed earlier, it could not be inherited and the check would prove nothing.
    const std::string text = record();
    ::close(open);
    EXPECT_EQ(text.substr(0, text.find('\n')), fs::canonical(folder("the game's data")).string());
    EXPECT_EQ(text.find("inherited.marker"), std::string::npos) << text;

    // A store installation chosen through its CD folder starts in the installation.
    touch("store/GAME.GOG");
    touch("store/GAME.INS");
    touch("store/KESTOV2/MER.PAK");
    // The chosen folder is store/KESTOV2, but the game must start in its parent, store, where the
    // two GAME files lie.
    settings.dataFolders[folderKindOrvane] = folder("store/KESTOV2");
    ASSERT_EQ(startGame(settings, "orvane"), 0);
    const std::string store = record();
    EXPECT_EQ(store.substr(0, store.find('\n')), fs::canonical(folder("store")).string());
    EXPECT_NE(log().find(", GOG installation)"), std::string::npos);
}

TEST_F(StartGameTest, noProgramGivesOneAndOneThatCannotStartGivesTwo) {
    fs::remove(programFolder + "Zembra");
    EXPECT_EQ(startGame(settings, "orvane"), 1);
    EXPECT_NE(log().find("ERROR: Zembra not found in " + programFolder + "\n"), std::string::npos) << log();

    fs::create_directories(programFolder + "Zembra"); // something is there, but no program
    EXPECT_EQ(startGame(settings, "orvane"), 2);
    EXPECT_NE(log().find("ERROR: could not start " + programFolder + "Zembra"), std::string::npos) << log();

    // fs::remove also deletes an empty folder, which frees the path for the stub.
    fs::remove(programFolder + "Zembra");
    installStubGame("launcher with blanks");
    settings.dataFolders[folderKindOrvane] = folder("gone");
    EXPECT_EQ(startGame(settings, "orvane"), 2); // its working folder is not there
    // No record means the stub did not run in some other folder instead.
    EXPECT_FALSE(fs::exists(programFolder + "record.txt"));
}

} // namespace
