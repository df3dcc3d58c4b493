// PLAY and the main screen's other requests, frame by frame in a UI context of the test's own: a
// data folder of empty files, an edition table of the test's own, a files check that the test
// can hold, and a stub in place of the game program that records how it was started.
#include "gameFolderFixture.h"

#include "launcher/fileCheck.h"
#include "launcher/folderChooser.h"
#include "launcher/launcherPlay.h"
#include "launcher/launcherTexts.h"
#include "launcherTestKit.h"
#include "support/logCapture.h"
#include "support/machinePace.h"

#include <imgui.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// While holdCheck is set, the files check waits after listing the files (or until it is stopped).
std::atomic<bool> holdCheck{false};
// Written on the check's thread and read on the test's, as holdCheck is the other way round, so
// both are atomic. It stays true after the hold ends and is only cleared by the next SetUp.
std::atomic<bool> checkHeld{false};
void holdWhileAsked(const std::atomic<bool>& cancel) {
    // Set before the loop: once waitUntilHeld has seen it, the check has reached the hook, and it
    // stays there until holdCheck is cleared or the check is cancelled.
    checkHeld = true;
    while (holdCheck && !cancel)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LauncherActions playAction() {
    LauncherActions actions;
    actions.play = true;
    return actions;
}

// A test starts with no check running and a data folder that passes as a known edition: one empty
// file and one row that describes it. Tests break this by adding rows or files before they call
// validateDataFolder, then drive the launcher through frame().
class LauncherPlayTest : public GameFolderTest {
protected:
    std::optional<LauncherUiContext> ui;
    LauncherLayout layout;
    LauncherState state;
    // Owns the characters that the edition table's rows point to. Declared before editions, so it
    // is destroyed after it.
    std::vector<std::string> rowNames;
    // The table is shared, not handed over again: rows that a test adds after SetUp still count in
    // the next check.
    std::shared_ptr<KnownEditions> editions = std::make_shared<KnownEditions>();
    std::string dataFolder;

    void SetUp() override {
        GameFolderTest::SetUp();
        createUserDataFolders(); // the files check keeps its cache there
        ui.emplace();
        ImGui::GetIO().DisplaySize = ImVec2(960, 600);
        installStubGame("program");
        setGameProgramFolderForTests(folder("program") + "/");
        touch("data/PURSUIT.PAK");
        // Size 0 and CRC 0 match the empty file made above, so without further rows or files the
        // check ends with a known edition and 1 file checked.
        knownRow("PURSUIT.PAK", 0, 0); // the CRC-32 of no bytes
        replaceKnownEditions(editions);
        dataFolder = folder("data");
        state.settings.dataFolders[folderKindOrvane] = dataFolder;
        // These two are globals that outlive a test, so they are reset here, before the test can
        // start a check.
        holdCheck = false;
        checkHeld = false;
    }
    void TearDown() override {
        // The order matters: the hold is released and the check stopped first, because its thread
        // may still be using the hook and the edition table that the next lines take away.
        holdCheck = false;
        stopFileCheck();
        setFileCheckListedHook(nullptr);
        replaceKnownEditions(nullptr);
        setGameProgramFolderForTests("");
        setFolderChooserAnswerForTests("");
        ui.reset();
        GameFolderTest::TearDown();
    }

    // A row of the fifth game's list in the test's edition table.
    void knownRow(const std::string& name, uint32_t size, uint32_t crc) {
        // Growing past 16 would move the strings, and a short name's characters lie inside the
        // string object, so earlier rows would point to freed memory. A test that needs more rows
        // must raise this number.
        rowNames.reserve(16); // the rows keep pointers to the names
        rowNames.push_back(name);
        (*editions)[6].push_back(KnownEditionFile{rowNames.back().c_str(), size, crc});
    }

    // One frame as the frame loop runs it, without the main screen: its requests come from the test.
    template <typename Check>
    void frame(const LauncherActions& actions, Check afterActions) {
        // ImGui needs a time step above zero, and a fixed one keeps the frames independent of the
        // machine's speed.
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        // Comes before the requests are applied, so a folder chosen through a browse request in
        // this frame is only taken by the next one.
        takeHandedOverFolder(state);
        ImGui::NewFrame();
        applyLauncherActions(state, actions, nullptr);
        logFileCheckResult(state);
        // Runs once the requests are applied but before the popups are drawn, so a test can see
        // what the requests alone have opened.
        afterActions();
        drawLauncherPopups(state, ui->fonts, layout);
        ImGui::Render();
    }
    void frame(const LauncherActions& actions = LauncherActions{}) {
        frame(actions, [] {});
    }

    void waitForCheck() {
        waitPaced(std::chrono::seconds(300), [] { return getFileCheckProgress().done; });
        // A failed ASSERT leaves only this function; the calling helper or test goes on to its own
        // checks.
        ASSERT_TRUE(getFileCheckProgress().done) << "the files check never ended";
    }
    // The folder validated and its check's result taken by a frame.
    void validateAndTakeResult() {
        // The check runs on its own thread, and its end alone does not change the state:
        // fileCheckRunning stays true until a frame takes the result.
        validateDataFolder(state);
        ASSERT_TRUE(state.fileCheckRunning);
        waitForCheck();
        frame();
        ASSERT_FALSE(state.fileCheckRunning);
    }
    // Call it before validateDataFolder. The flag is set before the hook is installed, so the hook
    // cannot run through without waiting.
    void holdTheNextCheck() {
        holdCheck = true;
        setFileCheckListedHook(holdWhileAsked);
    }
    void waitUntilHeld() {
        while (!checkHeld)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool gameRan() const { return fs::exists(folder("program/record.txt")); }
    std::string optionsPath() const { return getGameOptionsPathText(dataFolder); }
};

// The request has to outlive the frame that made it: it waits in pendingPlay while the check is
// held, and the first frame after the check's end starts the game without a popup.
TEST_F(LauncherPlayTest, PlayDuringTheCheckStartsTheGameWhenItEndsWithAKnownEdition) {
    holdTheNextCheck();
    validateDataFolder(state);
    waitUntilHeld();
    frame(playAction());
    EXPECT_EQ(state.pendingPlay, "orvane");
    frame();
    EXPECT_FALSE(state.gameStarted);
    EXPECT_FALSE(gameRan());

    holdCheck = false;
    waitForCheck();
    frame();
    EXPECT_FALSE(isLauncherPopupOpen("##filesPopup"));
    ASSERT_TRUE(state.gameStarted);
    EXPECT_TRUE(state.quitRequested);
    EXPECT_EQ(state.pendingPlay, "");
    const std::string record = takeStubRecord("program");
    // The record holds the data folder's path, then one argument in brackets per line; what
    // follows from "total" on is not compared. The path is made canonical because the scratch
    // folder may be reached through a symbolic link.
    EXPECT_EQ(record.substr(0, record.find("total")),
              fs::canonical(dataFolder).string() + "\n[--game]\n[orvane]\n[--final]\n[--lang]\n[INSTALLED]\n");
    EXPECT_NE(log().find("\nGame files: a known edition (1 file checked)\n"), std::string::npos) << log();
    // Written before the start: the options and launcher.cfg.
    EXPECT_NE(scratch.readText("launcherFiles/launcher.cfg").find("orvane.dataFolder = \"" + dataFolder + "\""),
              std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(optionsPath()));
}

// Only PURSUIT.PAK exists, so the three added rows are missing whatever their size and CRC say.
// PLAY then waits in pendingPlay behind the popup, and the options file is not written yet.
TEST_F(LauncherPlayTest, PlayWithThreeMissingFilesOpensTheFilesPopupAndLogsNothingNew) {
    for (const char* name : {"RESS.PAK", "SAMPLES.PAK", "VOX.PAK"})
        knownRow(name, 10, 0x1234);
    validateAndTakeResult();
    EXPECT_NE(log().find("\nGame files: 3 needed files are missing:\n  RESS.PAK\n  SAMPLES.PAK\n  VOX.PAK\n"), std::string::npos)
        << log();
    const std::string before = log();
    frame(playAction());
    frame();
    EXPECT_TRUE(isLauncherPopupOpen("##filesPopup"));
    EXPECT_EQ(state.pendingPlay, "orvane");
    EXPECT_EQ(log(), before);
    EXPECT_FALSE(gameRan());
    EXPECT_FALSE(fs::exists(optionsPath()));
}

TEST_F(LauncherPlayTest, PlayWithAcceptedUnknownFilesStartsDirectly) {
    // The text is 18 bytes long, the size the log line below shows after the name; the CRC's
    // digits are left out of the comparison.
    scratch.write("data/EXTRA.PAK", std::string("not in any edition"));
    validateAndTakeResult();
    EXPECT_FALSE(state.filesAccepted);
    acceptCheckedFiles(); // what the files popup's check box does
    // The acceptance applies to the files just checked, so a first check must come before it, and
    // a second one is needed for the state to show it.
    validateAndTakeResult();
    EXPECT_TRUE(state.filesAccepted);
    EXPECT_NE(log().find("Game files: 1 is in no edition we know (another edition, changed or damaged); the player chose "
                         "not to be warned again:\n  EXTRA.PAK 18 0x"),
              std::string::npos)
        << log();
    frame(playAction());
    ASSERT_TRUE(state.gameStarted);
    EXPECT_FALSE(isLauncherPopupOpen("##filesPopup"));
    EXPECT_NE(takeStubRecord("program"), "");
}

TEST_F(LauncherPlayTest, StartFailuresShowTheirReasonAndKeepTheLauncherOpen) {
    validateAndTakeResult();
    struct Case {
        const char* what;
        void (*breakProgram)(const std::string& program);
        int row;
    };
    // The order counts: the message of the last case, row 19, is the one expected to remain after
    // the loop.
    const Case cases[] = {
        {"no program", [](const std::string& program) { fs::remove(program); }, 18},
        {"a folder in its place", [](const std::string& program) { fs::create_directories(program); }, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all because the stub is a file and the second case leaves a folder. The two files
        // are deleted as well, so finding them after the frame proves that this round wrote them.
        fs::remove_all(folder("program/Zembra"));
        fs::remove(folder("launcherFiles/launcher.cfg"));
        fs::remove(optionsPath());
        c.breakProgram(folder("program/Zembra"));
        frame(playAction());
        EXPECT_EQ(state.statusMessage, launcherText(c.row));
        EXPECT_FALSE(state.quitRequested);
        EXPECT_FALSE(state.gameStarted);
        // Both were written before the start was tried.
        EXPECT_TRUE(fs::exists(folder("launcherFiles/launcher.cfg")));
        EXPECT_TRUE(fs::is_regular_file(optionsPath()));
    }
    // The message stays until a start succeeds.
    fs::remove_all(folder("program/Zembra"));
    installStubGame("program");
    frame();
    EXPECT_EQ(state.statusMessage, launcherText(19));
    frame(playAction());
    ASSERT_TRUE(state.gameStarted);
    EXPECT_EQ(state.statusMessage, "");
    EXPECT_NE(takeStubRecord("program"), "");
}

TEST_F(LauncherPlayTest, AnOptionsFileThatCannotBeWrittenAsksBeforeStarting) {
    validateAndTakeResult();
    // Opening a folder for writing as a file fails whatever rights the user has, which makes the
    // failure certain.
    fs::create_directories(optionsPath()); // a folder where the file should be
    frame(playAction());
    EXPECT_EQ(state.pendingPlay, "orvane");
    EXPECT_EQ(state.unsavedOptionsPath, optionsPath());
    EXPECT_FALSE(state.gameStarted);
    frame();
    EXPECT_TRUE(isLauncherPopupOpen("##optionsPopup"));
    EXPECT_FALSE(gameRan());
}

TEST_F(LauncherPlayTest, TheSameFolderChosenAgainIsValidatedAgainAndSaved) {
    setFolderChooserAnswerForTests(dataFolder);
    LauncherActions browse;
    browse.browse = true;
    const std::string okLine = "Orvane: data folder OK: " + dataFolder + " (";
    // The log has no such line after the first browse frame and one after the next frame; in round
    // 2 it goes from one to two. The settings file is deleted in both rounds, so the unchanged
    // folder must be written again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        fs::remove(folder("launcherFiles/launcher.cfg"));
        state.statusMessage = "an earlier failure";
        frame(browse);
        EXPECT_EQ(countOf(log(), okLine), round - 1); // taken at the next frame
        // Set by hand between the two frames, to show that taking a folder drops a waiting PLAY
        // along with the old message.
        state.pendingPlay = "orvane";
        frame();
        EXPECT_EQ(countOf(log(), okLine), round) << log();
        EXPECT_TRUE(state.dataFolderValid);
        EXPECT_EQ(state.statusMessage, "");
        EXPECT_EQ(state.pendingPlay, "");
        EXPECT_NE(scratch.readText("launcherFiles/launcher.cfg").find("orvane.dataFolder = \"" + dataFolder + "\""),
                  std::string::npos);
    }
}

TEST_F(LauncherPlayTest, RestoringTheDefaultsKeepsTheVolumesAndLogsOneLine) {
    // A reference, so the checks after the frame read the restored values, while the copy named
    // before keeps the ones set here.
    LauncherSettings& s = state.settings;
    s.frameLimit = 144;
    s.vsync = false;
    s.aspect = 2;
    s.resolution = 3;
    s.integerScale = 4;
    s.integerResolution = 1;
    s.fullscreen = s.filmGrain = s.customBackgrounds = s.enhancedText = s.bloom = s.ssao = s.scanlines = true;
    s.antialiasing = 4;
    s.scanlineLevel = 5;
    s.renderer = "opengl";
    s.musicVolume = 40;
    s.soundVolume = 55;
    s.voices = "FRANCAIS";
    s.modernStick = s.vibration = false;
    s.bindings = {{ActionBinding{}}};
    const LauncherSettings before = s;
    const std::string logBefore = log();
    LauncherActions restore;
    restore.restoreDefaults = true;
    frame(restore);

    const LauncherSettings defaults;
    EXPECT_EQ(s.frameLimit, 60);
    EXPECT_EQ(s.vsync, defaults.vsync);
    EXPECT_EQ(s.aspect, 0);
    EXPECT_EQ(s.resolution, 0);
    EXPECT_EQ(s.integerScale, 0);
    EXPECT_EQ(s.integerResolution, 0);
    for (bool flag : {s.fullscreen, s.filmGrain, s.customBackgrounds, s.enhancedText, s.bloom, s.ssao, s.scanlines})
        EXPECT_FALSE(flag);
    EXPECT_EQ(s.antialiasing, 0);
    // The level's default is 2, not 0, although the scanlines themselves are off by default.
    EXPECT_EQ(s.scanlineLevel, 2);
    EXPECT_EQ(s.renderer, "auto");
    // Besides the volumes, the voices, the controller settings and the bindings keep what the
    // player chose.
    EXPECT_EQ(s.musicVolume, before.musicVolume);
    EXPECT_EQ(s.soundVolume, before.soundVolume);
    EXPECT_EQ(s.voices, before.voices);
    EXPECT_EQ(s.modernStick, before.modernStick);
    EXPECT_EQ(s.vibration, before.vibration);
    EXPECT_EQ(s.bindings.size(), before.bindings.size());
    // Comparing the whole log shows that exactly this one line was added.
    EXPECT_EQ(log(), logBefore + "Advanced options restored to the defaults\n");
}

TEST_F(LauncherPlayTest, TheOtherRequestsOpenTheirPopupsAndPickTheGameLanguage) {
    state.gameLanguages = {{"INSTALLED", "English"}, {"FRANCAIS", "Français"}};
    struct Case {
        bool LauncherActions::*request;
        const char* popup;
    };
    const Case cases[] = {
        {&LauncherActions::about, "##aboutPopup"},
        {&LauncherActions::update, "##updatePopup"},
        {&LauncherActions::openAdvanced, "##advancedPopup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        LauncherActions actions;
        // Reads as actions.*(c.request): the case's pointer to member picks which request is set.
        actions.*c.request = true;
        bool open = false;
        frame(actions, [&] { open = isLauncherPopupOpen(c.popup); });
        EXPECT_TRUE(open);
        // Closes the whole popup stack, so that the next case does not start with this popup open.
        ImGui::ClosePopupToLevel(0, false);
    }

    LauncherActions language;
    language.gameLanguage = 1;
    frame(language);
    EXPECT_EQ(state.settings.gamedataLanguage, "FRANCAIS");
    // The list has two entries, so index 1 picks FRANCAIS and index 2 is the first one outside it.
    language.gameLanguage = 2; // past the list: nothing
    frame(language);
    EXPECT_EQ(state.settings.gamedataLanguage, "FRANCAIS");
    EXPECT_FALSE(state.quitRequested);
}

TEST_F(LauncherPlayTest, ExitDuringACheckEndsTheRunAndTheCheckStops) {
    holdTheNextCheck();
    validateDataFolder(state);
    waitUntilHeld();
    LauncherActions exit;
    exit.exit = true;
    frame(exit);
    EXPECT_TRUE(state.quitRequested);
    EXPECT_FALSE(state.gameStarted);
    stopFileCheck(); // what the end of the run does: the held check sees the stop and ends
    // Read without any waiting, so stopFileCheck may return only once the check has ended.
    // holdCheck is still set here, which leaves the cancel flag as the held check's only way out.
    EXPECT_TRUE(getFileCheckProgress().done);
    EXPECT_FALSE(gameRan());
}

} // namespace
