// What a data folder holds, as the launcher describes it: copies of the data with marker names in
// any case, store installations, CD images made by the disc tools, and folders that hold nothing.
#include "gameFolderFixture.h"

#include "launcher/fileCheck.h"

#include <functional>

namespace fs = std::filesystem;

namespace {

// One row of the table: how to build the folder, then what its description must say. A kind of -1
// stands for no game, and the test derives the expected `found` from it. Paths are relative
// because the scratch folder is known only once the test runs.
struct DescribeCase {
    const char* name;
    std::function<void(GameFolderTest&)> build; // makes the folder "data" (or not)
    const char* asked;                          // the folder described, inside the scratch folder
    GameFolderKind kind;
    bool storeInstall, cdImage, windowsEdition;
    // The folder inside the disc image that holds the marker; "" where no image is described.
    const char* imageFolder;
    const char* workingFolder; // inside the scratch folder; "" for none
    const char* gameFolder;    // inside the scratch folder; "" for none
    // True expects the UserData folder as the options folder, false an empty path.
    bool optionsInUserData;
};

// Every row becomes a test with its own fixture object and scratch folder, so the rows can all
// build in "data" without meeting each other's files.
class DescribeDataFolderTest : public GameFolderTest, public ::testing::WithParamInterface<DescribeCase> {};

std::vector<DescribeCase> describeCases() {
    // The names are captured by value, since the builder it returns runs long after this call has
    // ended.
    auto markers = [](std::vector<std::string> names) {
        return [names](GameFolderTest& test) {
            for (const std::string& name : names)
                test.scratch.write("data/" + name, std::string());
        };
    };
    // Expected paths keep the letter case found on disk: "kestov2/Mer.pak" gives "data/kestov2".
    // In the trilogy's store installations the working folder is the top folder and the game
    // folder the one below, even when the lower one was asked for: "data/KESTOV2/" still gives
    // "data" as working folder. With a disc image the game folder stays empty, as the game lies
    // inside the image. Where two markers meet, LISTBOD2.PAK (kind 0) wins over PURSUIT.PAK (kind
    // 3).
    return {
        {"NothingThere", [](GameFolderTest&) {}, "data", -1, false, false, false, "", "", "", false},
        {"AFileWhereAFolderIsExpected", [](GameFolderTest& t) { t.scratch.write("data/file", "PURSUIT.PAK"); }, "data/file", -1, false, false, false, "", "", "", false},
        {"EmptyFolder", [](GameFolderTest& t) { fs::create_directories(t.folder("data")); }, "data", -1, false, false, false, "", "", "", false},
        {"MainGameInSmallLetters", markers({"pursuit.pak"}), "data", 3, false, false, false, "", "data", "data", true},
        {"FirstGameWinsInTableOrder", markers({"Listbod2.Pak", "PURSUIT.PAK"}), "data", 0, false, false, false, "", "data", "data", true},
        {"SecondGame", markers({"mer.PAK"}), "data", 1, false, false, false, "", "data", "data", true},
        {"MainGameStoreInstallation", markers({"PURSUIT.PAK", "GOGGAME-4702283519.INFO"}), "data", 3, true, false, false, "", "data", "data", true},
        {"TrilogyStoreInstallation", markers({"game.gog", "Game.Ins", "kestov2/Mer.pak"}), "data", 1, true, false, false, "", "data", "data/kestov2", true},
        {"StoreInstallationChosenThroughItsCdFolder", markers({"GAME.GOG", "GAME.INST", "KESTOV2/MER.PAK"}), "data/KESTOV2/", 1, true, false, false, "", "data", "data/KESTOV2", true},
        {"ThirdGameMusicFolderMakesAStoreInstallation", markers({"Music/TRACK.OGG", "KESTOV3/AN1.PAK"}), "data", 2, true, false, false, "", "data", "data/KESTOV3", true},
        {"GogFileWithoutCueSheetIsNoStoreInstallation", markers({"GAME.GOG", "KESTOV2/MER.PAK"}), "data", -1, false, false, false, "", "", "", false},
        {"MainGameIsoImage", [](GameFolderTest& t) { t.makeIso("data/orvane.ISO", {"ORVANE/PURSUIT.PAK"}); }, "data", 3, false, true, false, "ORVANE", "data", "", true},
        {"WindowsEditionIsoImage", [](GameFolderTest& t) { t.makeIso("data/Disc.Iso", {"MORROWS/PURSUIT.PAK"}); }, "data", 3, false, true, true, "MORROWS", "data", "", true},
        {"RawImageWithCueSheet", [](GameFolderTest& t) { t.makeBinCue("data/Game.BIN", "data/Game.Cue", {"ORVANE/PURSUIT.PAK"}); }, "data", 3, false, true, false, "ORVANE", "data", "", true},
        {"CueSheetNamingAMissingFileLeavesTheImage", [](GameFolderTest& t) {
             t.makeIso("data/b.iso", {"KESTOV3/AN1.PAK"});
             // gone.bin is never written, so this sheet leads nowhere; the ISO image beside it
             // must still be found and give kind 2.
             t.scratch.write("data/a.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
         }, "data", 2, false, true, false, "KESTOV3", "data", "", true},
    };
}

// Builds the row's folder and compares the whole description, so a row also proves what must stay
// false or empty.
TEST_P(DescribeDataFolderTest, tellsWhatTheFolderHolds) {
    const DescribeCase& c = GetParam();
    c.build(*this);
    const DataFolderInfo info = describeDataFolder(folder(c.asked));
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.found, c.kind >= 0);
    EXPECT_EQ(info.storeInstall, c.storeInstall);
    EXPECT_EQ(info.cdImage, c.cdImage);
    EXPECT_EQ(info.windowsEdition, c.windowsEdition);
    EXPECT_EQ(info.imageFolder, c.imageFolder);
    // A "" in the row means an empty path, so it must not go through folder(), which makes paths
    // inside the scratch folder.
    EXPECT_EQ(info.workingFolder, *c.workingFolder ? fs::path(folder(c.workingFolder)) : fs::path());
    EXPECT_EQ(info.gameFolder, *c.gameFolder ? fs::path(folder(c.gameFolder)) : fs::path());
    EXPECT_EQ(info.optionsFolder, c.optionsInUserData ? userData() : fs::path());
    // The short query for the kind has to agree with the full description.
    EXPECT_EQ(getFolderGameKind(folder(c.asked)), c.kind);
}

// The row's name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores; names must also differ from each other.
INSTANTIATE_TEST_SUITE_P(Folders, DescribeDataFolderTest, ::testing::ValuesIn(describeCases()),
                         [](const ::testing::TestParamInfo<DescribeCase>& info) { return std::string(info.param.name); });

// recheckDataFolders leaves this empty text in the settings when it clears an entry, so both calls
// have to cope with it.
TEST_F(GameFolderTest, anEmptyFolderTextHoldsNothing) {
    EXPECT_EQ(describeDataFolder("").kind, -1);
    EXPECT_TRUE(buildFileCheckSources("").empty());
}

// Both folders hold the same marker, so the goggame file alone decides whether the options stay in
// the folder or go to UserData.
TEST_F(GameFolderTest, debugModeKeepsAPlainCopysOptionsInTheCopyButNotAStoreInstallations) {
    touch("copy/PURSUIT.PAK");
    touch("store/PURSUIT.PAK");
    touch("store/goggame-4702283519.info");
    setDetectionDebugMode(true);
    EXPECT_EQ(describeDataFolder(folder("copy")).optionsFolder, fs::path(folder("copy")));
    EXPECT_EQ(describeDataFolder(folder("store")).optionsFolder, userData());
    EXPECT_EQ(getGameOptionsPath(folder("copy")), fs::path(folder("copy")) / "veld_remaster.cfg");
}

TEST_F(GameFolderTest, theOptionsPathOfAGameIsInUserDataWhichIsMade) {
    touch("data/PURSUIT.PAK");
    // SetUp has not made UserData, so its presence two lines on comes from asking for the options
    // path.
    EXPECT_FALSE(fs::exists(userData()));
    EXPECT_EQ(getGameOptionsPath(folder("data")), userData() / "veld_remaster.cfg");
    EXPECT_TRUE(fs::is_directory(userData()));
    // A folder without a game: its own path, nothing made.
    EXPECT_EQ(getGameOptionsPathText(folder("none")), folder("none") + "/veld_remaster.cfg");
    EXPECT_FALSE(fs::exists(folder("none")));
    EXPECT_EQ(getFileCheckCachePath(folderKindOrvane), (userData() / "Orvane" / "fileCheck.cfg").string());
}

// A plain copy gives a source with a folder and no image; a disc image gives one with the image
// opened and the folder to look in inside it.
TEST_F(GameFolderTest, fileCheckSourcesOfEachForm) {
    touch("copy/PURSUIT.PAK");
    std::vector<GameFilesSource> sources = buildFileCheckSources(folder("copy"));
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].kind, ORVANE);
    EXPECT_EQ(sources[0].folder, fs::path(folder("copy")));
    EXPECT_EQ(sources[0].image, nullptr);
    EXPECT_EQ(sources[0].reportPrefix, "");

    makeIso("image/game.iso", {"ORVANE/PURSUIT.PAK", "ORVANE/SAMPLES.PAK"});
    sources = buildFileCheckSources(folder("image"));
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].kind, ORVANE);
    // For an image the source's folder is the image file itself, not the folder that holds it.
    EXPECT_EQ(sources[0].folder, fs::path(folder("image/game.iso")));
    ASSERT_NE(sources[0].image, nullptr);
    EXPECT_TRUE(sources[0].image->hasFile("ORVANE", "SAMPLES.PAK"));
    EXPECT_EQ(sources[0].folderInImage, "ORVANE");

    makeIso("windows/game.iso", {"MORROWS/PURSUIT.PAK"});
    sources = buildFileCheckSources(folder("windows"));
    ASSERT_EQ(sources.size(), 1u);
    // The file check gives the Windows edition a kind of its own, while describeDataFolder reports
    // the same content as kind 3 with windowsEdition set.
    EXPECT_EQ(sources[0].kind, 5);
    EXPECT_EQ(sources[0].folderInImage, "MORROWS");

    EXPECT_TRUE(buildFileCheckSources(folder("nothing")).empty());
}

// The rows fix the order of choices: an entry that holds the game stays, even beside a portable
// copy; otherwise a portable copy is taken. Without one, an entry whose folder is gone is cleared,
// but a folder that exists without the game is kept and nothing is logged.
TEST_F(GameFolderTest, recheckAdoptsThePortableCopyOrClearsAGoneFolder) {
    struct Case {
        const char* entry; // inside the scratch folder; "" for none
        bool portable;
        const char* expected; // "portable", "" (cleared) or "kept"
        const char* logged;
    };
    const Case cases[] = {
        {"", true, "portable", "portable copy found"},
        {"gone", true, "portable", "the chosen one is gone or has not the game"},
        {"other", true, "portable", "the chosen one is gone or has not the game"},
        {"gone", false, "", "is gone and no portable copy: cleared"},
        {"other", false, "kept", ""},
        {"", false, "", ""},
        {"game", true, "kept", ""},
    };
    // "other" exists but holds no game, "game" holds one, and "gone" is never made.
    touch("other/readme.txt");
    touch("game/PURSUIT.PAK");
    const std::string portable = (userData() / "Orvane" / "GAME").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.portable ? " with" : " without") + " a portable copy");
        // Takes away the portable copy of the row before. The log lies beside UserData, not in it,
        // so it survives and keeps growing.
        fs::remove_all(userData());
        if (c.portable)
            touch("launcherFiles/UserData/Orvane/GAME/PURSUIT.PAK");
        LauncherSettings settings;
        const std::string entry = *c.entry ? folder(c.entry) : "";
        settings.dataFolders[folderKindOrvane] = entry;
        // Another game's entry, which must come through every row unchanged.
        settings.dataFolders[0] = "untouched";
        const std::string before = log();
        recheckDataFolders(settings);
        const std::string expected = std::string(c.expected) == "portable" ? portable : std::string(c.expected) == "kept" ? entry : "";
        EXPECT_EQ(settings.dataFolders[folderKindOrvane], expected);
        EXPECT_EQ(settings.dataFolders[0], "untouched");
        // Only the text added by this call is looked at; a message from an earlier row would
        // otherwise satisfy the search.
        const std::string logged = log().substr(before.size());
        if (*c.logged)
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        else
            EXPECT_EQ(logged, "");
    }
    // A gone folder whose name holds a NUL: the line names all of it.
    fs::remove_all(userData());
    LauncherSettings settings;
    // The length of 5 is given because a plain C string would end at the NUL, leaving nothing to
    // append.
    settings.dataFolders[folderKindOrvane] = folder("gone") + std::string("\0junk", 5);
    recheckDataFolders(settings);
    EXPECT_EQ(settings.dataFolders[folderKindOrvane], "");
    EXPECT_NE(log().find("\nOrvane: data folder " + folder("gone") + "\\x00junk is gone and no portable copy: cleared\n"),
              std::string::npos)
        << log();
}

TEST_F(GameFolderTest, validationOfFoldersThatAreNotTheMainGames) {
    LauncherState state;
    // The state starts as a valid folder would leave it, so the checks below show that a failed
    // validation resets these fields.
    state.dataFolderValid = true;
    state.gameLanguages = {{"INSTALLED", "English"}};
    state.pendingPlay = "orvane";
    validateDataFolder(state);
    EXPECT_FALSE(state.dataFolderValid);
    EXPECT_TRUE(state.gameLanguages.empty());
    EXPECT_TRUE(state.pendingPlay.empty());
    EXPECT_NE(log().find("Game 4: data folder not valid: ''\n"), std::string::npos);

    touch("first/LISTBOD2.PAK");
    // The main game's marker is present, yet LISTBOD2.PAK makes the folder the first game's, so it
    // is not valid for this one.
    touch("first/PURSUIT.PAK");
    state.settings.dataFolders[folderKindOrvane] = folder("first");
    state.settings.frameLimit = 99;
    validateDataFolder(state);
    EXPECT_FALSE(state.dataFolderValid);
    EXPECT_EQ(state.settings.frameLimit, 99); // the options stay those last loaded
    EXPECT_NE(log().find("Game 4: data folder not valid: '" + folder("first") + "'"), std::string::npos);

    // A name that holds a NUL names no folder, whatever the folder before the NUL holds: the line
    // shows the whole name.
    touch("orvane/PURSUIT.PAK");
    state.settings.dataFolders[folderKindOrvane] = folder("orvane") + std::string("\0junk", 5);
    validateDataFolder(state);
    EXPECT_FALSE(state.dataFolderValid);
    EXPECT_NE(log().find("\nGame 4: data folder not valid: '" + folder("orvane") + "\\x00junk'\n"), std::string::npos) << log();
}

// The options file is in place before validation, which reads it from UserData as for any plain
// copy with debug mode off. The frame limit of 75 shows that it was loaded; the language it names
// is then replaced, because the only one on offer is INSTALLED.
TEST_F(GameFolderTest, validationLoadsOptionsAndLanguagesAndFallsBackToTheInstalledLanguage) {
    sized("data/PURSUIT.PAK", 0);
    // With this archive beside the marker, the installed language is shown as "Français".
    sized("data/FRANCAIS.PAK", 7890);
    scratch.write("launcherFiles/UserData/veld_remaster.cfg", "graphics.frameLimit = 75\ngamedata.language = \"DEUTSCH\"\n");
    LauncherState state;
    state.settings.dataFolders[folderKindOrvane] = folder("data");
    validateDataFolder(state);
    EXPECT_TRUE(state.dataFolderValid);
    EXPECT_FALSE(state.dataIsStoreInstall);
    EXPECT_FALSE(state.dataIsCdImage);
    EXPECT_EQ(state.settings.frameLimit, 75);
    ASSERT_EQ(state.gameLanguages.size(), 1u);
    EXPECT_EQ(state.gameLanguages[0].code, "INSTALLED");
    EXPECT_EQ(state.gameLanguages[0].displayName, "Français");
    EXPECT_EQ(state.settings.gamedataLanguage, "INSTALLED"); // German is not offered here
    EXPECT_NE(log().find("Orvane: data folder OK: " + folder("data") + " (copy of the data, 1 language)"), std::string::npos);
    // The file check is stopped while the folders still exist; the scratch folder goes away with
    // the fixture.
    stopFileCheck();
}

// One state goes through both validations, so the second must also take back the store flag set by
// the first.
TEST_F(GameFolderTest, validationTellsAStoreInstallationAndACdImage) {
    touch("store/PURSUIT.PAK");
    touch("store/goggame-4702283519.info");
    makeIso("image/game.iso", {"ORVANE/PURSUIT.PAK"});
    LauncherState state;
    state.settings.dataFolders[folderKindOrvane] = folder("store");
    validateDataFolder(state);
    EXPECT_TRUE(state.dataIsStoreInstall);
    EXPECT_NE(log().find("(GOG installation, 1 language)"), std::string::npos);
    state.settings.dataFolders[folderKindOrvane] = folder("image");
    validateDataFolder(state);
    EXPECT_TRUE(state.dataIsCdImage);
    EXPECT_FALSE(state.dataIsStoreInstall);
    EXPECT_NE(log().find("(the player's CD image, 1 language)"), std::string::npos);
    stopFileCheck();
}

} // namespace
