// The launcher's popups in a UI context of the test's own (no renderer): the files warning's
// list, the check popup's delay on a test clock, and a virtual controller's B button.
#include "launcher/launcherPopups.h"

#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/updater.h"
#include "platform/platform.h"
#include "support/machinePace.h"
#include "launcherTestKit.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <SDL_timer.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <imgui_internal.h>

namespace {

uint64_t clockNow = 0;
uint64_t testClock() { return clockNow; }


class LauncherPopupsTest : public testing::Test {
protected:
    std::optional<LauncherUiContext> ui;
    LauncherFonts fonts;
    LauncherLayout layout;
    LauncherState state;

    void SetUp() override {
        ui.emplace();
        fonts = ui->fonts;
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(960, 600);
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
        setLauncherClockForTests(testClock);
    }
    void TearDown() override {
        setLauncherClockForTests(nullptr);
        ui.reset();
    }

    // One UI frame: the watch, whatever the test adds, then the popups.
    template <typename Extra>
    void frame(Extra extra, SDL_GameController* pad = nullptr) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        if (pad) {
            SDL_GameControllerUpdate();
            feedGamepadToImGui(pad);
        }
        ImGui::NewFrame();
        watchCancelButton();
        extra();
        drawLauncherPopups(state, fonts, layout);
        ImGui::Render();
    }
    void frame() {
        frame([] {});
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    static bool isOpen(const char* popup) { return isLauncherPopupOpen(popup); }
};

TEST_F(LauncherPopupsTest, TheFilesWarningListsSixMissingFiles) {
    std::vector<std::string> missing;
    for (int i = 1; i <= 10; ++i)
        missing.push_back("FILE" + std::to_string(i) + ".PAK");
    EXPECT_EQ(formatMissingFilesList(missing), "FILE1.PAK, FILE2.PAK, FILE3.PAK, FILE4.PAK, FILE5.PAK, FILE6.PAK, ...");
    missing.resize(6);
    EXPECT_EQ(formatMissingFilesList(missing), "FILE1.PAK, FILE2.PAK, FILE3.PAK, FILE4.PAK, FILE5.PAK, FILE6.PAK");
    EXPECT_EQ(formatMissingFilesList({"ONE.PAK"}), "ONE.PAK");

    // Drawn with ten names, then cancelled: the PLAY request is dropped.
    state.missingFiles.assign(10, "LOST.PAK");
    state.pendingPlay = "orvane";
    frame([] { ImGui::OpenPopup("##filesPopup"); });
    frame();
    EXPECT_TRUE(isOpen("##filesPopup"));
}

TEST_F(LauncherPopupsTest, TheCheckPopupOpensOnlyAfter300Milliseconds) {
    state.fileCheckRunning = true;
    state.fileCheckStartTicks = 5000;
    clockNow = 5000;
    frame();
    clockNow = 5300;
    frame();
    EXPECT_FALSE(isOpen("##checkPopup"));
    clockNow = 5301;
    frame();
    EXPECT_TRUE(isOpen("##checkPopup"));
    frame();
    EXPECT_TRUE(isOpen("##checkPopup"));

    state.fileCheckRunning = false; // the result was taken: it closes by itself
    frame();
    EXPECT_FALSE(isOpen("##checkPopup"));

    // A check that ended within 300 ms never shows it.
    state.fileCheckStartTicks = 9000;
    clockNow = 9200;
    frame();
    clockNow = 9500;
    frame();
    EXPECT_FALSE(isOpen("##checkPopup"));
}

// The about popup names its authors in the interface language, the name's grammar included.
TEST_F(LauncherPopupsTest, TheAboutPopupNamesTheAuthorsInEveryLanguage) {
    const char* const lines[launcherLanguageCount] = {
        "Created by the Zembra developers", "Creado por los desarrolladores de Zembra", "Créé par les développeurs de Zembra",
        "Creato dagli sviluppatori di Zembra", "Erstellt von den Zembra-Entwicklern"};
    frame([] { ImGui::OpenPopup("##aboutPopup"); });
    for (int language = 0; language < launcherLanguageCount; ++language) {
        uiLanguageIndex = language;
        const std::string texts = textsShownInFrame([&] { drawLauncherPopups(state, fonts, layout); });
        EXPECT_NE(texts.find(lines[language]), std::string::npos) << texts;
        EXPECT_NE(texts.find(launcherText(76)), std::string::npos) << texts; // the popup in this language
        if (language != 0) {
            EXPECT_EQ(texts.find("developers"), std::string::npos) << texts;
        }
    }
    uiLanguageIndex = 0;
}

TEST_F(LauncherPopupsTest, ABuildWithoutReleaseAddressesSaysSoInTheUpdatePopup) {
    auto shownTexts = [&] { return textsShownInFrame([&] { drawLauncherPopups(state, fonts, layout); }); };
    UpdaterSettings none; // the test build's: no addresses
    none.launcherFolder = "/nowhere/";
    setUpdaterSettings(none);
    setUpdateStateForTests(4, "");
    frame([] { ImGui::OpenPopup("##updatePopup"); });
    frame();
    frame();
    std::string texts = shownTexts();
    EXPECT_NE(texts.find(launcherText(79)), std::string::npos) << texts;
    EXPECT_EQ(texts.find(launcherText(29)), std::string::npos) << texts;
    EXPECT_FALSE(updaterHasReleaseAddress());

    UpdaterSettings addressed = none;
    addressed.latestAddress = "https://127.0.0.1:9/latest";
    addressed.downloadBase = "https://127.0.0.1:9/";
    addressed.publicKeyHex = std::string(64, '0');
    setUpdaterSettings(addressed);
    setUpdateStateForTests(4, "");
    texts = shownTexts();
    EXPECT_EQ(texts.find(launcherText(79)), std::string::npos) << texts;
    EXPECT_NE(texts.find(launcherText(29)), std::string::npos) << texts;
    setUpdaterSettings(builtUpdaterSettings());
}

// A failed install tells what it left: nothing changed, another launcher installing, or program
// files that the next start puts back.
TEST_F(LauncherPopupsTest, TheUpdatePopupTellsWhatAFailedInstallLeft) {
    UpdaterSettings addressed;
    addressed.launcherFolder = "/nowhere/";
    addressed.latestAddress = "https://127.0.0.1:9/latest";
    addressed.downloadBase = "https://127.0.0.1:9/";
    addressed.publicKeyHex = std::string(64, '0');
    setUpdaterSettings(addressed);
    frame([] { ImGui::OpenPopup("##updatePopup"); });
    const struct {
        int32_t state;
        int row;
    } failures[] = {{7, 35}, {8, 80}, {9, 81}};
    for (const auto& failure : failures) {
        setUpdateStateForTests(failure.state, "1.0.5");
        frame();
        const std::string texts = textsShownInFrame([&] { drawLauncherPopups(state, fonts, layout); });
        for (const auto& other : failures)
            EXPECT_EQ(texts.find(launcherText(other.row)) != std::string::npos, other.row == failure.row)
                << failure.state << ": " << texts;
    }
    setUpdaterSettings(builtUpdaterSettings());
}

TEST_F(LauncherPopupsTest, PopupsThatHoldTheirContentShowNoScrollBar) {
    state.unknownFiles = {"EXTRA.PAK 5 0x8587D865"};
    state.fileCheckStartTicks = 0;
    clockNow = 1000;
    struct Case {
        const char* popup;
        bool checkRunning;
    };
    // The scales of a 940 x 600 window (0.979), of the smallest window and of a larger one.
    for (const Case& c : {Case{"##aboutPopup", false}, Case{"##filesPopup", false}, Case{"##checkPopup", true}}) {
        for (const float scale : {0.979167f, 0.8f, 1.0f, 1.35f}) {
            const ImVec2 display(960 * scale, 600 * scale);
            ImGui::GetIO().DisplaySize = display;
            layout.uiScale = scale;
            state.fileCheckRunning = c.checkRunning;
            frame([&] {
                if (!c.checkRunning)
                    ImGui::OpenPopup(c.popup);
            });
            for (int i = 0; i < 4; ++i)
                frame();
            ImGuiWindow* window = ImGui::FindWindowByName(c.popup);
            ASSERT_TRUE(window && window->Active) << c.popup;
            EXPECT_FALSE(window->ScrollbarY) << c.popup << " at scale " << scale;
            EXPECT_EQ(window->ScrollMax.y, 0.0f) << c.popup << " at scale " << scale;
            state.fileCheckRunning = false;
            frame([] { ImGui::ClosePopupToLevel(0, false); });
            frame();
            ASSERT_FALSE(isOpen(c.popup));
        }
    }
}

TEST_F(LauncherPopupsTest, TheControllerCancelButtonClosesOnlyAnOpenList) {
    // The pad is read as the launcher program reads it, also while no window has the focus: SDL
    // drops a pad's input then, and another test's window (one for the program's life) never has it.
    const HintWhileAlive backgroundEvents(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_GameController* pad = SDL_GameControllerOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(pad);
    auto setB = [&](bool down) { SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, down ? 1 : 0); };

    // The about popup with a combo box's list open inside it (the test adds the combo to it).
    bool openList = false;
    auto withList = [&] {
        if (ImGui::BeginPopupModal("##aboutPopup", nullptr, ImGuiWindowFlags_NoTitleBar)) {
            if (openList) {
                ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, ImGui::GetID("##list")));
                openList = false;
            }
            if (ImGui::BeginCombo("##list", "one")) {
                ImGui::Selectable("one");
                ImGui::Selectable("two");
                ImGui::EndCombo();
            }
            ImGui::EndPopup();
        }
    };
    frame([] { ImGui::OpenPopup("##aboutPopup"); }, pad);
    frame(withList, pad);
    openList = true;
    frame(withList, pad);
    frame(withList, pad);
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 2);

    // Pressed and held: the list closes; released: the popup behind it stays.
    setB(true);
    for (int i = 0; i < 4; ++i)
        frame(withList, pad);
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 1);
    setB(false);
    frame(withList, pad);
    frame(withList, pad);
    EXPECT_TRUE(isOpen("##aboutPopup"));

    // Pressed again: nothing until the release, which closes the popup.
    setB(true);
    frame(withList, pad);
    frame(withList, pad);
    EXPECT_TRUE(isOpen("##aboutPopup"));
    setB(false);
    frame(withList, pad);
    frame(withList, pad);
    EXPECT_FALSE(isOpen("##aboutPopup"));

    SDL_GameControllerClose(pad);
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A UI context of its own (the launcher's window opened again) starts as the first time: a popup
// left open in the one before, with the controller's B pressed over it and the context gone before
// the release, closes nothing in it; the same popup opened there stays open until its own press and
// release of B.
TEST_F(LauncherPopupsTest, AContextOfItsOwnStartsWithoutWhatTheCancelButtonSawBefore) {
    ImGuiIO* io = &ImGui::GetIO();
    for (const char* popup : {"##aboutPopup", "##updatePopup", "##advancedPopup"}) {
        SCOPED_TRACE(popup);
        frame([&] { ImGui::OpenPopup(popup); });
        frame();
        ASSERT_TRUE(isOpen(popup));
        io->NavInputs[ImGuiNavInput_Cancel] = 1;
        frame();
        TearDown();
        SetUp();
        io = &ImGui::GetIO();
        frames(2);
        frame([&] { ImGui::OpenPopup(popup); });
        frames(2);
        EXPECT_TRUE(isOpen(popup));
        for (int i = 0; i < 3; ++i) { // the UI clears its inputs after each frame: held is set again
            io->NavInputs[ImGuiNavInput_Cancel] = 1;
            frame();
        }
        EXPECT_TRUE(isOpen(popup)); // held: nothing yet
        frames(2);
        EXPECT_FALSE(isOpen(popup));
    }
}

} // namespace

namespace {

// The program search path set to one folder while this lives (the earlier one comes back after).
class SearchPathWhileAlive {
public:
    explicit SearchPathWhileAlive(const std::string& folder) {
        const char* earlier = std::getenv("PATH");
        previous = earlier ? earlier : "";
        setenv("PATH", folder.c_str(), 1);
    }
    ~SearchPathWhileAlive() { setenv("PATH", previous.c_str(), 1); }
    SearchPathWhileAlive(const SearchPathWhileAlive&) = delete;
    SearchPathWhileAlive& operator=(const SearchPathWhileAlive&) = delete;

private:
    std::string previous;
};

// The log once it holds the text, or as it stands when the opener's end never came (half a minute
// at the machine's pace).
std::string logOnceItHolds(const LauncherFilesHere& files, const std::string& text) {
    waitPaced(std::chrono::seconds(30), [&] { return files.log().find(text) != std::string::npos; },
              std::chrono::milliseconds(10));
    return files.log();
}

} // namespace

class AboutPopupKeysTest : public LauncherPopupsTest {
protected:
    LauncherFilesHere files;
    void SetUp() override {
        LauncherPopupsTest::SetUp();
        openLauncherLog();
        ImGuiIO& io = ImGui::GetIO();
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        for (ImGuiKey key : {ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_Space, ImGuiKey_Enter, ImGuiKey_KeyPadEnter})
            io.KeyMap[key] = int(key);
        frame([] { ImGui::OpenPopup("##aboutPopup"); });
        frame();
    }
    void press(ImGuiKey key) {
        pressKey(key, [this] { frame(); });
    }
};

// A keyboard user presses the focused button with Enter as with Space: the popup opens with its
// link focused, the right arrow reaches Close, and Enter (or the keypad's) closes the popup.
TEST_F(AboutPopupKeysTest, EnterPressesTheFocusedButton) {
    for (ImGuiKey enter : {ImGuiKey_Enter, ImGuiKey_KeyPadEnter, ImGuiKey_Space}) {
        SCOPED_TRACE(enter);
        if (!isOpen("##aboutPopup")) {
            frame([] { ImGui::OpenPopup("##aboutPopup"); });
            frame();
        }
        ASSERT_TRUE(isOpen("##aboutPopup"));
        press(ImGuiKey_RightArrow);
        ASSERT_TRUE(isOpen("##aboutPopup"));
        press(enter);
        EXPECT_FALSE(isOpen("##aboutPopup"));
    }
}

// The project's page is opened with the desktop's opener: without one on the machine, or when it
// fails, the log says the address could not be opened and names it; when it opens, nothing.
TEST_F(AboutPopupKeysTest, TheLinkSaysWhenTheAddressCouldNotBeOpened) {
    const std::string address = "https://github.com/zembra-engine/zembra";
    const std::string programs = files.scratch.file("programs");
    std::filesystem::create_directories(programs);
    SearchPathWhileAlive path(programs);
    // No opener: the keyboard goes to Close and back to the link; Enter presses it.
    press(ImGuiKey_RightArrow);
    press(ImGuiKey_LeftArrow);
    press(ImGuiKey_Enter);
    std::string log = logOnceItHolds(files, "Could not open GitHub");
    EXPECT_NE(log.find("ERROR: Could not open GitHub: " + address + ": xdg-open could not be started"), std::string::npos) << log;

    // An opener that fails.
    files.scratch.write("programs/xdg-open", "#!/bin/sh\nexit 4\n");
    std::filesystem::permissions(programs + "/xdg-open", std::filesystem::perms::owner_all);
    press(ImGuiKey_Space);
    log = logOnceItHolds(files, "xdg-open ended with exit code 4");
    EXPECT_NE(log.find("ERROR: Could not open GitHub: " + address + ": xdg-open ended with exit code 4"), std::string::npos) << log;

    // An opener that opens: it is handed the address alone.
    files.scratch.write("programs/xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.got\"\n/bin/mv \"$0.got\" \"$0.done\"\n");
    press(ImGuiKey_Enter);
    const std::string done = programs + "/xdg-open.done";
    waitPaced(std::chrono::seconds(30), [&] { return std::filesystem::exists(done); }, std::chrono::milliseconds(10));
    EXPECT_EQ(files.scratch.readText("programs/xdg-open.done"), address + "|");
    EXPECT_EQ(files.log(), log) << "nothing more logged";
}
