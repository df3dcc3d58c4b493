// The folder chooser: its listing against python's, where it opens, and the keyboard driving it in
// a UI context of the test's own, up to the folder handed to the frame loop.
#include "launcher/fileCheck.h"
#include "launcher/folderChooser.h"

#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "platform/platform.h"
#include "gameFolderFixture.h"
#include "launcherTestKit.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

// python's listing of the folders in a folder (links followed), visible names then hidden ones,
// each sorted by their bytes with ASCII letters lowered; one name a line.
std::vector<std::string> pythonFolders(const std::string& folder) {
    const std::string script = "import os, sys\n"
                               "p = os.fsencode(sys.argv[1])\n"
                               "names = [n for n in os.listdir(p) if os.path.isdir(os.path.join(p, n))]\n"
                               "names.sort(key=lambda n: (n.startswith(b'.'), n.lower(), n))\n"
                               "sys.stdout.buffer.write(b''.join(n + b'\\n' for n in names))\n";
    const std::string out = commandOutput("python3 -c " + shellQuoted(script) + " " + shellQuoted(folder));
    std::vector<std::string> names;
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        names.push_back(out.substr(start, end - start));
    return names;
}

// The text the last frame drew, one string a row, rows from the top (drawnGlyphs). Blanks draw
// nothing and are left out.
std::vector<std::string> drawnRows() {
    std::map<int, std::map<float, unsigned>> rows; // line top -> left edge -> character
    for (const DrawnGlyph& glyph : drawnGlyphs())
        rows[int(std::lround(glyph.lineTop))][glyph.min.x] = glyph.code;
    std::vector<std::string> text;
    for (const auto& [top, row] : rows) {
        std::string line;
        for (const auto& [left, code] : row)
            line += code < 0x80 ? std::string(1, char(code)) : "?";
        text.push_back(line);
    }
    return text;
}

class FolderChooserTest : public testing::Test {
protected:
    LauncherFilesHere files;
    std::optional<LauncherUiContext> ui;
    LauncherLayout layout;
    LauncherState state;
    std::string savedHome;

    void SetUp() override {
        openLauncherLog();
        ui.emplace();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(960, 600);
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        for (ImGuiKey key : {ImGuiKey_UpArrow, ImGuiKey_DownArrow, ImGuiKey_Space, ImGuiKey_Enter, ImGuiKey_Escape})
            io.KeyMap[key] = int(key);
        const char* home = std::getenv("HOME");
        savedHome = home ? home : "";
        setenv("HOME", folder("home").c_str(), 1);
        fs::create_directories(folder("home/In the home"));
        chosenFolderPending = false;
        chosenFolderText.clear();
    }
    void TearDown() override {
        setenv("HOME", savedHome.c_str(), 1);
        chosenFolderPending = false;
        chosenFolderText.clear();
        ui.reset();
    }
    std::string folder(const std::string& name) const { return files.scratch.file(name); }

    void frame(bool browse = false) {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        if (pad) {
            SDL_GameControllerUpdate();
            feedGamepadToImGui(pad);
        }
        ImGui::NewFrame();
        LauncherActions actions;
        actions.browse = browse;
        applyLauncherActions(state, actions, nullptr);
        drawLauncherPopups(state, ui->fonts, layout);
        ImGui::Render();
    }
    void press(ImGuiKey key) {
        pressKey(key, [this] { frame(); });
    }
    void pressTimes(ImGuiKey key, int times) {
        for (int i = 0; i < times; ++i)
            press(key);
    }
    // With the parent as the data folder, the player browses, goes into its one folder (below "..")
    // and accepts it; the frame loop then takes it. Whether each step showed what it should.
    bool chooseTheOnlyFolderIn(const std::string& parent, const std::string& name) {
        state.settings.dataFolders[launcherGameKind] = folder(parent);
        frame(true);
        frame();
        if (getFolderChooserFolder() != folder(parent))
            return false;
        press(ImGuiKey_DownArrow);
        press(ImGuiKey_Enter);
        if (getFolderChooserFolder() != folder(parent + "/" + name))
            return false;
        press(ImGuiKey_DownArrow);
        press(ImGuiKey_Space);
        if (!chosenFolderPending)
            return false;
        takeHandedOverFolder(state);
        return true;
    }
    // A button of the virtual controller held for two frames, then let go for two.
    void pressPad(SDL_GameControllerButton button) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(pad);
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        frame();
        frame();
        SDL_JoystickSetVirtualButton(joystick, button, 0);
        frame();
        frame();
    }
    SDL_GameController* pad = nullptr;
};

TEST_F(FolderChooserTest, ListsFoldersOnlyInPythonsOrder) {
    for (const char* name : {"tree/Zeta", "tree/alpha", "tree/Beta", "tree/.config", "tree/\xc3\x9cnic\xc3\xb6" "de",
                             "tree/beta", "tree/FOLDER.PAK/inside", "tree/50% ##off"})
        fs::create_directories(folder(name));
    files.scratch.write("tree/file.txt", "a file");
    files.scratch.write("tree/GAME.PAK", "");
    fs::create_directory_symlink(folder("tree/alpha"), folder("tree/link to alpha"));
    fs::create_symlink(folder("tree/nowhere"), folder("tree/dangling"));
    const std::vector<std::string> listed = listChildFolders(folder("tree"));
    EXPECT_EQ(listed, pythonFolders(folder("tree")));
    EXPECT_EQ(listed, (std::vector<std::string>{"50% ##off", "alpha", "Beta", "beta", "FOLDER.PAK", "link to alpha", "Zeta",
                                                "\xc3\x9cnic\xc3\xb6" "de", ".config"}));
    EXPECT_TRUE(listChildFolders(folder("gone")).empty());
    EXPECT_TRUE(listChildFolders(folder("tree/file.txt")).empty());
}

TEST_F(FolderChooserTest, OpensAtTheGivenFolderElseAtHome) {
    fs::create_directories(folder("data"));
    struct Case {
        std::string initial;
        std::string opens;
    };
    const Case cases[] = {
        {folder("data"), folder("data")},
        {folder("data") + "/", folder("data")},
        {folder("data/../data"), folder("data")},
        {folder("gone"), folder("home")},
        {"", folder("home")},
        {folder("home/../data/nothing.txt"), folder("home")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderChooserStart(c.initial), c.opens) << c.initial;

    state.settings.dataFolders[launcherGameKind] = folder("gone");
    frame(true);
    EXPECT_TRUE(isFolderChooserOpen());
    EXPECT_EQ(getFolderChooserFolder(), folder("home"));
    EXPECT_TRUE(isLauncherPopupOpen("##folderChooser"));
    press(ImGuiKey_Escape);
}

TEST_F(FolderChooserTest, TheKeyboardOpensAFolderWithANonAsciiNameAndChoosesIt) {
    const std::string name = "Spi\xc3\xa9l \xe6\x97\xa5\xe6\x9c\xac ##2";
    for (const std::string& sub : {std::string("first"), name, std::string("zzz")})
        fs::create_directories(folder("games/" + sub));
    state.settings.dataFolders[launcherGameKind] = folder("games");
    frame(true);
    frame();
    ASSERT_EQ(getFolderChooserFolder(), folder("games"));

    // "..", "first", the name: two steps down from the parent entry, then Enter.
    pressTimes(ImGuiKey_DownArrow, 2);
    press(ImGuiKey_Enter);
    ASSERT_EQ(getFolderChooserFolder(), folder("games/" + name));
    EXPECT_FALSE(chosenFolderPending);

    // Down from "..", the only entry, reaches the accept button; Space presses it.
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_Space);
    EXPECT_FALSE(isFolderChooserOpen());
    EXPECT_TRUE(chosenFolderPending);
    EXPECT_EQ(chosenFolderText, folder("games/" + name));
    EXPECT_TRUE(fs::is_directory(chosenFolderText));
    EXPECT_EQ(state.settings.dataFolders[launcherGameKind], folder("games")); // the frame loop takes it
}

// A name is drawn on its entry's one row, and so is the path above the list once the folder is
// opened: what cannot be drawn on one row escaped (nothing is drawn over the next entry), every
// other character as it is, a backslash single (a folder unpacked from an archive made on Windows).
TEST_F(FolderChooserTest, ANameIsDrawnOnOneRowAsItIs) {
    const struct {
        std::string name, shown; // as drawn: no blanks
    } cases[] = {
        {"Orvane\n[MAIN] Fake line\t\x1b", "Orvane\\n[MAIN]Fakeline\\t\\x1b"},
        {"Orvane\\Demo", "Orvane\\Demo"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string& name = cases[i].name;
        const std::string& shown = cases[i].shown;
        SCOPED_TRACE(shown);
        const std::string parent = "games" + std::to_string(i);
        for (const std::string& sub : {name, std::string("zzz")})
            fs::create_directories(folder(parent + "/" + sub));
        state.settings.dataFolders[launcherGameKind] = folder(parent);
        frame(true);
        frame();
        std::vector<std::string> rows = drawnRows();
        EXPECT_EQ(std::count(rows.begin(), rows.end(), shown), 1) << testing::PrintToString(rows);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "zzz"), 1) << testing::PrintToString(rows);
        for (const std::string& row : rows)
            EXPECT_TRUE(row == shown || row.find("Fake") == std::string::npos) << row;

        press(ImGuiKey_DownArrow);
        press(ImGuiKey_Enter);
        ASSERT_EQ(getFolderChooserFolder(), folder(parent + "/" + name));
        rows = drawnRows();
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const std::string& row) {
                                    return row.size() > shown.size() + 1 &&
                                           row.compare(row.size() - shown.size() - 1, shown.size() + 1, "/" + shown) == 0;
                                }),
                  1)
            << testing::PrintToString(rows);
        for (const std::string& row : rows)
            EXPECT_NE(row.rfind("[MAIN]Fake", 0), 0u) << row;
        press(ImGuiKey_Escape);
    }
}

TEST_F(FolderChooserTest, AFolderWhoseNameHoldsALineFeedIsRefusedAndLauncherCfgStaysAsItWas) {
    // The name would write a line of its own into launcher.cfg if it were stored.
    const std::string name = "q\"\ndebugMode = 1\n#";
    fs::create_directories(folder("games/" + name));
    const std::string before = "# Orvane: Newlume - launcher settings\nui.language = en\n"
                               "orvane.dataFolder = \"" + folder("games") + "\"\ndebugMode = 0\n";
    files.scratch.write("launcher.cfg", before);
    ASSERT_TRUE(chooseTheOnlyFolderIn("games", name));

    EXPECT_FALSE(chosenFolderPending);
    EXPECT_EQ(state.settings.dataFolders[launcherGameKind], folder("games"));
    EXPECT_FALSE(state.settings.debugMode);
    EXPECT_EQ(state.statusMessage, launcherText(78));
    EXPECT_EQ(files.scratch.readText("launcher.cfg"), before);
    const std::string log = files.log();
    // The folder is named, escaped, on the refusal's one line.
    EXPECT_NE(log.find("\nERROR: the chosen folder's name holds a line feed, which launcher.cfg cannot hold: " + folder("games/") +
                       "q\"\\ndebugMode = 1\\n# not used\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("\ndebugMode = 1"), std::string::npos) << log;
}

// Launcher.cfg holds every name without a line feed: one with a carriage return, a raw 0x85, a
// Unicode line separator, a vertical tab or a form feed is taken, stored and read back at the next
// start, as the same name written into launcher.cfg by hand is.
TEST_F(FolderChooserTest, AFolderWhoseNameHoldsAnotherBreakIsTakenAndKeptForTheNextStart) {
    const struct {
        std::string name, logged;
    } cases[] = {
        {"Orvane\rcopy", "Orvane\\rcopy"},
        {"Orvane\x85" "copy", "Orvane\\x85copy"},
        {"Orvane\xe2\x80\xa8" "copy", "Orvane\\u2028copy"},
        {"Orvane\v\fcopy", "Orvane\\x0b\\x0ccopy"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].logged);
        const std::string parent = "games" + std::to_string(i);
        files.scratch.write(parent + "/" + cases[i].name + "/PURSUIT.PAK", "marker");
        ASSERT_TRUE(chooseTheOnlyFolderIn(parent, cases[i].name));
        EXPECT_EQ(state.settings.dataFolders[launcherGameKind], folder(parent + "/" + cases[i].name));
        EXPECT_EQ(state.statusMessage, "");
        EXPECT_NE(files.log().find("data folder OK: " + folder(parent + "/") + cases[i].logged), std::string::npos) << files.log();
        saveLauncherConfig(state.settings);
        LauncherSettings next;
        loadLauncherConfig(next);
        EXPECT_EQ(next.dataFolders[launcherGameKind], folder(parent + "/" + cases[i].name));
        stopFileCheck();
    }
}

TEST_F(FolderChooserTest, AFolderWhoseNameHoldsATabIsTakenAndKeptForTheNextStart) {
    const std::string name = "Orvane\tcopy";
    files.scratch.write("games/" + name + "/PURSUIT.PAK", "marker");
    ASSERT_TRUE(chooseTheOnlyFolderIn("games", name));

    EXPECT_EQ(state.settings.dataFolders[launcherGameKind], folder("games/" + name));
    EXPECT_EQ(state.statusMessage, "");
    const std::string log = files.log();
    EXPECT_NE(log.find("data folder OK: " + folder("games/") + "Orvane\\tcopy"), std::string::npos) << log;
    // The launcher's exit saves the settings again; the next start reads the folder back.
    saveLauncherConfig(state.settings);
    LauncherSettings next;
    loadLauncherConfig(next);
    EXPECT_EQ(next.dataFolders[launcherGameKind], folder("games/" + name));
    stopFileCheck(); // the files check the valid folder started ends before its folder goes
}

TEST_F(FolderChooserTest, CancellingChangesNothing) {
    fs::create_directories(folder("games/first"));
    state.settings.dataFolders[launcherGameKind] = folder("games");
    frame(true);
    frame();
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_Space); // into "first"
    ASSERT_EQ(getFolderChooserFolder(), folder("games/first"));
    press(ImGuiKey_Escape);
    EXPECT_FALSE(isFolderChooserOpen());
    EXPECT_FALSE(isLauncherPopupOpen("##folderChooser"));
    EXPECT_FALSE(chosenFolderPending);
    EXPECT_EQ(chosenFolderText, "");
    EXPECT_EQ(state.settings.dataFolders[launcherGameKind], folder("games"));
    EXPECT_EQ(files.log().find("data folder"), std::string::npos);
}

TEST_F(FolderChooserTest, TheControllerOpensAFolderAndCancels) {
    // As the launcher program has it, the pad counts without the focus, which no window of this
    // test has (a window another test keeps for the program's life would make SDL drop the pad).
    const HintWhileAlive backgroundEvents(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    pad = SDL_GameControllerOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;

    fs::create_directories(folder("games/first"));
    state.settings.dataFolders[launcherGameKind] = folder("games");
    frame(true);
    frame();
    pressPad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pressPad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(getFolderChooserFolder(), folder("games/first"));
    pressPad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(isFolderChooserOpen());
    EXPECT_FALSE(chosenFolderPending);

    SDL_GameControllerClose(pad);
    pad = nullptr;
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
