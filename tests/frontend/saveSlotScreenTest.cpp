// The save slot screen and the save and load flows driven frame by frame: which slot keys, the
// action button and the mouse choose in each mode, the dates and previews it shows (against an
// independent python3 drawing of the screen), and what the player is told when a save fails.
#include "menuKit.h"

#include "frontend/saveSlots.h"
#include "platform/engineHooks.h"
#include "support/endedProcess.h"
#include "support/logCapture.h"
#include "support/runningWriter.h"
#include "support/scratchFolder.h"
#include "support/spriteBankWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace menuKit;

namespace {

// What the saves were asked, and what they answer.
std::vector<std::string> saveCalls;
std::set<int> otherLanguageSlots;
bool saveAnswer = true;
bool fakeSave(int32_t slot) {
    saveCalls.push_back("save " + std::to_string(slot));
    return saveAnswer;
}
bool fakeLoad(int32_t slot) {
    saveCalls.push_back("load " + std::to_string(slot));
    return saveAnswer;
}
bool fakeLanguage(int32_t slot) { return otherLanguageSlots.count(slot) == 0; }

// The texts drawn, as "x y colour text".
std::vector<std::string> textsDrawn;
void recordText(int x, int y, const char* text, int colour) {
    textsDrawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(colour) + " " + text);
}

// The last screen picture the slot screen sent to the background.
std::vector<uint8_t> lastScreen;
void recordScreen(const uint8_t* picture) { lastScreen.assign(picture, picture + screenBytes); }

// The python drawing's font: every character but the blank a solid block 3 wide and 7 high and a
// blank column (4 wide from column 0 of a strip of three inked columns), the blank 3 blank columns.
std::vector<uint8_t> blockFont() {
    std::vector<uint8_t> font = {32, 0, 7, 1, 0, 0, 0, 15};
    font.insert(font.end(), 7, 0xE0);
    for (int code = 32; code <= 126; ++code) {
        font.push_back(code == ' ' ? 0x30 : 0x40);
        font.push_back(code == ' ' ? 3 : 0);
    }
    return font;
}

// Writes a file, making its folder.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The python drawing's palette: 16 greys, then a 6 x 8 x 5 colour cube.
void useCubePalette() {
    for (int i = 0; i < 256; ++i) {
        const int k = i - 16;
        const int rgb[3] = {i < 16 ? 16 * i : 51 * (k % 6), i < 16 ? 16 * i : 36 * ((k / 6) % 8),
                            i < 16 ? 16 * i : 63 * (k / 48)};
        for (int c = 0; c < 3; ++c)
            currentPalette[i * 3 + c] = uint8_t(rgb[c]);
    }
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes)
        text += {digits[b >> 4], digits[b & 15]};
    return text;
}

std::string fixtureScript() { return "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/saveSlotScreen.py"); }

// The mouse over the middle of a slot's row, and a place beside the rows to start from.
Input mouseOnSlot(int slot, bool clicked = false) { return mouseAt(windowX(100), windowY(float(30 + 16 * slot + 5)), clicked); }
Input mouseParked() { return mouseAt(windowX(2), windowY(2)); }

class SlotScreen : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        const char* tz = std::getenv("TZ");
        previousTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        blocks = blockFont();
        gameFont = {blocks.data(), int32_t(blocks.size())};
        useCubePalette();
        saveSlotCalls = {fakeSave, fakeLoad, fakeLanguage};
        saveCalls.clear();
        otherLanguageSlots.clear();
        saveAnswer = true;
        textsDrawn.clear();
        lastScreen.clear();
        slotSelectTime = 0;
        menuKeyLatch = false;
        useGame(VELD3);
    }
    void TearDown() override {
        saveSlotCalls = {saveGame, loadGame, slotLanguageMatches};
        backgroundCopyHook = nullptr;
        if (hadTz)
            setenv("TZ", previousTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        MenuTest::TearDown();
    }
    // A save in a slot, written at a time given as `touch -d` reads it (in UTC).
    void writeSlot(int slot, const std::string& when = "2024-03-05 14:07") {
        const std::string path = makeSaveFileName(slot, ".OBR");
        writeFile(path, bytesOf("a save"));
        ASSERT_EQ(runCommand("TZ=UTC touch -d " + shellQuoted(when) + " " + shellQuoted(path)), 0);
    }
    // A slot's preview written by the python3 writer (w x h of its pattern).
    void writePreview(int slot, int w, int h, int extraRows = 0) {
        ASSERT_EQ(runCommand("printf '%s\\n' " +
                             shellQuoted("png " + std::to_string(w) + " " + std::to_string(h) + " " +
                                         std::to_string(extraRows) + " " + makeSaveFileName(slot, ".png")) +
                             " | " + fixtureScript()),
                  0);
    }
    int32_t runScreen(int32_t mode, const Inputs& inputs) {
        return play(inputs, [mode] { return runSaveSlotScreen(mode); });
    }

    ScratchFolder saves;
    CurrentDirectory inSaves{saves.path()}; // the saves folder's names are relative to it
    std::vector<uint8_t> blocks;

private:
    std::string previousTz;
    bool hadTz = false;
};

TEST_F(SlotScreen, KeysActionAndMouseChooseTheSlotEachModeAllows) {
    writeSlot(2);
    writeSlot(4);
    writeSlot(8);
    otherLanguageSlots = {4};
    constexpr int kSave = 1, kLoad = 0;
    // The mouse beside slot 3's row (game x 27.5) and onto it; and on it while keys are held.
    const float besideRow3X = 55, row3Y = windowY(30 + 16 * 3 + 5);
    const Input besideRow3 = mouseAt(besideRow3X, row3Y);
    const auto onRow3 = [row3Y](uint8_t k, uint8_t joy) -> Input {
        return [=] {
            key = k, JoyD = joy, Click = 0;
            testMouse = {true, windowX(100), row3Y, false};
        };
    };
    const Inputs downFour = press(0, kDown) + press(0, kDown) + press(0, kDown) + press(0, kDown);
    struct Case {
        const char* name;
        int mode;
        Inputs inputs;
        int result;
    };
    const std::vector<Case> cases = {
        {"Enter takes slot 0, empty, to save in", kSave, settle() + press(kEnter), 0},
        {"the action button chooses", kSave, settle() + press(0, 0, 1), 0},
        {"up from slot 0 comes to slot 8", kSave, settle() + press(0, kUp) + press(kEnter), 8},
        {"down from slot 8 comes to slot 0", kSave, settle() + press(0, kUp) + press(0, kDown) + press(kEnter), 0},
        {"a direction held moves once", kSave, settle() + repeat(hold(0, kDown), 6) + repeat(nothing(), 2) + press(kEnter), 1},
        {"Esc leaves", kLoad, settle() + press(kEsc), -1},
        {"Enter held as the screen opens, then pressed in its first frames, does nothing", kSave,
         repeat(hold(kEnter), 5) + repeat(nothing(), 2) + press(kEnter) + settle() + press(0, kDown) + press(kEnter), 1},
        {"an empty slot cannot be loaded", kLoad, settle() + press(kEnter) + press(0, kDown) + press(0, kDown) + press(kEnter),
         2},
        {"a slot of the other language cannot be loaded", kLoad, settle() + downFour + press(kEnter) + downFour + press(kEnter),
         8},
        {"a slot of the other language can be saved over", kSave, settle() + downFour + press(kEnter), 4},
        {"the mouse hovers a row", kSave, settle() + Inputs{mouseParked(), mouseOnSlot(3)} + press(kEnter), 3},
        {"a click on a row chooses it", kLoad, settle() + Inputs{mouseParked(), mouseOnSlot(8, true)}, 8},
        {"a click on an empty row in load mode does nothing", kLoad,
         settle() + Inputs{mouseParked(), mouseOnSlot(6, true)} + repeat(nothing(), 2) + press(kEsc), -1},
        {"a mouse move of 2 window pixels does not hover", kSave,
         settle() + Inputs{besideRow3, mouseAt(besideRow3X + 2, row3Y)} + press(kEnter), 0},
        {"a mouse move of 3 window pixels hovers", kSave,
         settle() + Inputs{besideRow3, mouseAt(besideRow3X + 3, row3Y)} + press(kEnter), 3},
        {"a direction or key held keeps the mouse from selecting", kSave,
         settle() + Inputs{mouseParked(), onRow3(0, 0x40), onRow3(0, 0x40), onRow3(kEnter, 0x40), onRow3(kEnter, 0)} +
             repeat(nothing(), 2),
         0},
        {"a click beside the rows does nothing", kSave,
         settle() + Inputs{mouseParked(), mouseAt(windowX(200), windowY(40), true)} + repeat(nothing(), 2) + press(0, kDown) +
             press(kEnter),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runScreen(c.mode, c.inputs), c.result);
        EXPECT_FALSE(ranOutOfInput);
    }
}

TEST_F(SlotScreen, AThirdGameSaveOfTheFrenchDataLoadsOnlyUnderFrench) {
    saveSlotCalls.slotLanguageMatches = slotLanguageMatches;
    const std::string previousLanguage = gameLanguage;
    gameLanguage = "ENGLISH";
    writeSlot(1);
    writeFile(makeSaveFileName(1, ".LNG"), bytesOf("FRANCAIS"));
    EXPECT_FALSE(slotLanguageMatches(1));
    const Inputs chooseSlot1 = settle() + press(0, kDown) + press(kEnter);
    EXPECT_EQ(runScreen(0, chooseSlot1 + press(kEsc)), -1);
    EXPECT_EQ(runScreen(1, chooseSlot1), 1);
    gameLanguage = "FRANCAIS";
    EXPECT_EQ(runScreen(0, chooseSlot1), 1);
    gameLanguage = previousLanguage;
}

TEST_F(SlotScreen, SaveTimesAreTheFilesLocalTimes) {
    struct Case {
        const char* written;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{"2024-03-05 14:07", "05/03/24 14:07"},
                                           {"2003-01-02 03:04:59", "02/01/03 03:04"},
                                           {"1999-12-31 23:59", "31/12/99 23:59"}}) {
        SCOPED_TRACE(c.written);
        writeSlot(0, c.written);
        EXPECT_EQ(formatSaveTime(makeSaveFileName(0, ".OBR")), c.shown);
    }
    setenv("TZ", "EST5", 1); // five hours behind
    tzset();
    writeSlot(0, "@0");
    EXPECT_EQ(formatSaveTime(makeSaveFileName(0, ".OBR")), "31/12/69 19:00");
    EXPECT_EQ(formatSaveTime(makeSaveFileName(7, ".OBR")), "") << "no file, no date";
}

TEST_F(SlotScreen, TheLoadScreenMatchesItsIndependentDrawing) {
    writeSlot(0, "2024-03-05 14:07");
    writePreview(0, 64, 40);
    writeSlot(3, "1999-12-31 23:59");
    writeSlot(5, "2010-06-07 08:09");
    otherLanguageSlots = {5};
    testMs = 1000; // the bar's colour: 106
    backgroundCopyHook = recordScreen;
    EXPECT_EQ(runScreen(0, settle() + press(kEsc)), -1);
    ASSERT_EQ(lastScreen.size(), size_t(screenBytes));

    // The picture of python3's drawing (tools/fixtures/saveSlotScreen.py golden PATH writes it anew).
    std::ifstream file(sourceDir() + "/tests/frontend/golden/veld3LoadSlots.pgm", std::ios::binary);
    std::string header;
    int width = 0, height = 0, maximum = 0;
    file >> header >> width >> height >> maximum;
    file.get();
    ASSERT_EQ(header, "P5");
    ASSERT_EQ(width * height, screenBytes);
    std::vector<uint8_t> golden(static_cast<size_t>(screenBytes));
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(golden.data()), screenBytes));
    int differences = 0, first = -1;
    for (int i = 0; i < screenBytes; ++i)
        if (golden[size_t(i)] != lastScreen[size_t(i)] && differences++ == 0)
            first = i;
    const std::string actualPath = (std::filesystem::temp_directory_path() / "veld3LoadSlots.actual.pgm").string();
    if (differences) {
        std::ofstream actual(actualPath, std::ios::binary);
        actual << "P5\n320 200\n255\n";
        actual.write(reinterpret_cast<const char*>(lastScreen.data()), screenBytes);
    }
    EXPECT_EQ(differences, 0) << "first at x " << first % 320 << ", y " << first / 320 << "; the screen drawn: " << actualPath;
}

// The first, spin-off and second games draw their frames from sprite pieces into the screen picture:
// the slot screen and the box that tells a failed save show them. Piece n is all of colour 200 + n.
TEST_F(SlotScreen, TheFramesOfTheSlotScreenAndItsFailureBoxAreShown) {
    std::vector<uint8_t> bank = writeSolidFrameBank(200);
    frameSpriteBank = bank.data();
    frameSpriteBankSize = int32_t(bank.size());
    backgroundCopyHook = recordScreen;
    const auto at = [](int x, int y) { return int(lastScreen[size_t(y * screenWidth + x)]); };
    const auto framePixels = [] {
        return std::count_if(lastScreen.begin(), lastScreen.end(), [](uint8_t p) { return p >= 200 && p <= 208; });
    };
    for (GameId game : {VELD1, PIMB, VELD2}) {
        SCOPED_TRACE(int(game));
        useGame(game);
        lastScreen.clear();
        EXPECT_EQ(runScreen(0, settle() + press(kEsc)), -1);
        ASSERT_EQ(lastScreen.size(), size_t(screenBytes));
        // The list's frame from (20, 10) and the preview's from (175, 35) start with piece 0; the
        // rows' texts and the highlight bar stay on top.
        EXPECT_EQ(at(20, 10), 200);
        EXPECT_EQ(at(175, 35), 200);
        EXPECT_EQ(at(100, 43), 106) << "the selected row's bar";
        EXPECT_GT(framePixels(), 6000);

        saveAnswer = false;
        lastScreen.clear();
        EXPECT_EQ(play(settle() + press(kEnter) + repeat(nothing(), 3) + press(kEnter), [] { return saveGameToSlot(); }), 0);
        saveAnswer = true;
        ASSERT_EQ(lastScreen.size(), size_t(screenBytes));
        // The failure box's frame from (60, 70) to (260, 130), alone on the screen.
        EXPECT_EQ(at(60, 70), 200);
        EXPECT_EQ(at(59, 69), 0);
        EXPECT_GT(framePixels(), 3000);
    }
    backgroundCopyHook = nullptr;
    frameSpriteBank = nullptr;
    frameSpriteBankSize = 0;
}

TEST_F(SlotScreen, ThumbnailsScaleBilinearlyToTheNearestPaletteEntry) {
    struct Case {
        int w, h, boxWidth, boxHeight;
    };
    const std::vector<Case> cases = {{3, 2, 4, 3}, {5, 4, 1, 1}, {7, 3, 3, 5},   {2, 2, 6, 1},
                                     {1, 1, 3, 2}, {9, 6, 9, 6}, {40, 30, 13, 7}};
    std::string requests;
    for (const Case& c : cases)
        requests += "thumb " + std::to_string(c.w) + " " + std::to_string(c.h) + " " + std::to_string(c.boxWidth) + " " +
                    std::to_string(c.boxHeight) + "\n";
    saves.write("requests.txt", requests);
    std::istringstream expected(commandOutput(fixtureScript() + " < " + shellQuoted(saves.file("requests.txt"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " into " + std::to_string(c.boxWidth) + " x " +
                     std::to_string(c.boxHeight));
        std::vector<uint8_t> rgba;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                rgba.insert(rgba.end(), {uint8_t((97 * x + 31 * y) % 256), uint8_t((53 * x + 151 * y) % 256),
                                         uint8_t((29 * x + 71 * y + 40) % 256), uint8_t(x * 9)}); // alpha is ignored
        clearScreenBuffers();
        scaleThumbnail(10, 20, 10 + c.boxWidth - 1, 20 + c.boxHeight - 1, rgba.data(), c.w, c.h);
        std::vector<uint8_t> drawn;
        for (int y = 0; y < c.boxHeight; ++y)
            for (int x = 0; x < c.boxWidth; ++x)
                drawn.push_back(screenBuffer[(20 + y) * 320 + 10 + x]);
        std::string line;
        std::getline(expected, line);
        EXPECT_EQ(hexOf(drawn), line);
        // The same box over the screen's bottom right corner: only its pixels on the screen change.
        clearScreenBuffers();
        scaleThumbnail(318, 198, 318 + c.boxWidth - 1, 198 + c.boxHeight - 1, rgba.data(), c.w, c.h);
        for (int y = 0; y < 2 && y < c.boxHeight; ++y)
            for (int x = 0; x < 2 && x < c.boxWidth; ++x)
                EXPECT_EQ(screenBuffer[(198 + y) * 320 + 318 + x],
                          line.empty() ? 0 : std::stoi(line.substr(size_t(y * c.boxWidth + x) * 2, 2), nullptr, 16));
    }
    clearScreenBuffers();
    const uint8_t white[4] = {255, 255, 255, 255};
    scaleThumbnail(20, 20, 19, 30, white, 1, 1);
    scaleThumbnail(20, 20, 30, 30, nullptr, 1, 1);
    for (int i = 0; i < screenBytes; ++i)
        ASSERT_EQ(screenBuffer[i], 0) << "an empty box or no picture draws nothing";
}

TEST_F(SlotScreen, APreviewThatIsMissingOrDamagedShowsNoPreview) {
    writeSlot(0);
    // The python3 writer's previews: a whole one, one whose picture data hold two rows more than
    // its header says, and one wider than any preview.
    const auto pythonPng = [this](int w, int h, int extraRows) {
        writePreview(0, w, h, extraRows);
        std::ifstream file(makeSaveFileName(0, ".png"), std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    };
    const std::vector<uint8_t> png = pythonPng(20, 10, 0);
    ASSERT_GT(png.size(), 60u);
    std::vector<uint8_t> wrongChecksum = png, hugeChunk = png;
    wrongChecksum[32] ^= 1; // the header chunk's checksum
    hugeChunk[33] = 0x3F;   // the data chunk's length: about a gigabyte
    struct Case {
        const char* name;
        std::vector<uint8_t> file; // empty: no file
        std::string reason;        // of the log line, "" none
    };
    const std::vector<Case> cases = {
        {"a whole preview", png, ""},
        {"no preview file", {}, ""},
        {"not a picture", bytesOf("not a png"), "(not a PNG file)"},
        {"a preview cut short", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)), "past the end"},
        {"a wrong checksum", wrongChecksum, "checksum is wrong"},
        {"a chunk longer than the file", hugeChunk, "past the end"},
        {"picture data beyond the picture", pythonPng(20, 10, 2), "larger than the picture"},
        {"a picture wider than any preview", pythonPng(641, 1, 0), "641 x 1 pixels"},
    };
    textDrawnHook = recordText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(makeSaveFileName(0, ".png").c_str());
        if (!c.file.empty())
            writeFile(makeSaveFileName(0, ".png"), c.file);
        textsDrawn.clear();
        backgroundCopyHook = recordScreen;
        LogCapture log;
        EXPECT_EQ(runScreen(0, repeat(nothing(), 20) + press(kEsc)), -1);
        const std::string text = log.text();
        int noPreview = 0;
        for (const std::string& drawn : textsDrawn)
            noPreview += drawn == "185 70 4 No Preview";
        const bool shown = c.name == cases[0].name;
        EXPECT_EQ(noPreview > 0, !shown);
        // A black box where no preview is; the decode is tried, and logged, once per selection.
        EXPECT_EQ(lastScreen[size_t(43 * 320 + 183)] == 0, !shown);
        EXPECT_EQ(countOf(text, "[SAVE] The preview"), c.reason.empty() ? 0 : 1) << text;
        if (!c.reason.empty()) {
            EXPECT_EQ(countOf(text, c.reason), 1) << text;
        }
    }
    // Leaving the slot and coming back decodes it again.
    writeFile(makeSaveFileName(0, ".png"), bytesOf("not a png"));
    LogCapture log;
    EXPECT_EQ(runScreen(0, settle() + press(0, kDown) + press(0, kUp) + press(kEsc)), -1);
    EXPECT_EQ(countOf(log.text(), "[SAVE] The preview"), 2);
}

// Something in the saves folder that is not a regular file is neither a save nor a preview, and the
// screen never waits on it: a named pipe opened for reading would wait for a writer for ever.
TEST_F(SlotScreen, ANamedPipeIsNeitherASaveNorAPreview) {
    ASSERT_EQ(runCommand("mkfifo " + shellQuoted(makeSaveFileName(0, ".OBR"))), 0);
    writeSlot(1);
    ASSERT_EQ(runCommand("mkfifo " + shellQuoted(makeSaveFileName(1, ".png"))), 0);
    textDrawnHook = recordText;
    textsDrawn.clear();
    LogCapture log;
    // Enter on slot 0 loads nothing; down to slot 1, whose preview is the pipe.
    EXPECT_EQ(runScreen(0, settle() + press(kEnter) + press(0, kDown) + repeat(nothing(), 5) + press(kEsc)), -1);
    EXPECT_TRUE(saveCalls.empty());
    int noPreview = 0;
    for (const std::string& drawn : textsDrawn)
        noPreview += drawn == "185 70 4 No Preview";
    EXPECT_GT(noPreview, 0);
    EXPECT_NE(log.text().find("is a named pipe, not a regular file: not read"), std::string::npos) << log.text();
}

// A save killed half-way leaves its temporary: the screen removes, when it opens, those nobody
// writes any more (of an ended process, or of this process's number but not being written: an
// earlier run in a PID namespace), each logged, and leaves those of running processes and every
// name the saves never give alone.
TEST_F(SlotScreen, OpeningTheScreenRemovesWhatKilledSavesLeft) {
    const pid_t ended = endedProcessId();
    ASSERT_GT(ended, 0);
    const std::string gone = std::to_string(ended), self = std::to_string(getpid());
    const auto slotFile = [](int slot, const std::string& tail) { return makeSaveFileName(slot, tail.c_str()); };
    RunningWriter writer(slotFile(5, ".OBR")); // a save still being written, by another process
    ASSERT_TRUE(writer.started()) << writer.failure;
    const struct {
        std::string name;
        bool kept;
    } files[] = {
        {slotFile(3, ".OBR.tmp." + gone + ".0"), false}, {slotFile(3, ".png.tmp." + gone + ".1"), false},
        {slotFile(4, ".OBR.tmp." + self + ".4294967295"), false}, {slotFile(6, ".OBR.tmp.x"), true},
        {slotFile(5, "").substr(0, slotFile(5, "").rfind('/') + 1) + writer.name(), true}, {"OTHER.tmp." + gone + ".0", true},
    };
    for (const auto& file : files)
        if (!file.name.ends_with(writer.name()))
            writeFile(file.name, bytesOf("part of a save"));
    LogCapture log;
    EXPECT_EQ(runScreen(0, settle() + press(kEsc)), -1);
    for (const auto& file : files) {
        EXPECT_EQ(std::filesystem::exists(file.name), file.kept) << file.name;
        const std::string line = "[SAVE] Removed " + std::filesystem::path(file.name).filename().string() +
                                 ", left by a save that was cut off\n";
        EXPECT_EQ(log.text().find(line) != std::string::npos, !file.kept) << log.text();
    }
}

TEST_F(SlotScreen, TheFlowsSaveAndLoadTheChosenSlotAndTellAFailure) {
    writeSlot(2);
    struct Case {
        const char* name;
        int32_t (*flow)();
        bool answer;
        Inputs inputs;
        int32_t result;
        std::string call;    // what the saves were asked, "" nothing
        std::string logPart; // a line it logs
        bool toldThePlayer;
    };
    const auto save = [] { return saveGameToSlot(); };
    const auto loadInGame = [] { return loadGameFromSlot(true); };
    const auto loadFromMenu = [] { return loadGameFromSlot(false); };
    const Inputs chooseSlot2 = settle() + press(0, kDown) + press(0, kDown) + press(kEnter);
    const Inputs dismiss = repeat(nothing(), 3) + press(kEnter);
    const std::vector<Case> cases = {
        {"a save", save, true, chooseSlot2, 1, "save 2", "[SAVE] Game saved in slot 2", false},
        {"a save that fails", save, false, chooseSlot2 + dismiss, 0, "save 2",
         "[SAVE] ERROR: the game could not be saved in slot 2", true},
        {"no save when the player leaves", save, true, settle() + press(kEsc), 0, "", "[MENU] Slot screen (save): left", false},
        {"a load in game", loadInGame, true, chooseSlot2, 1, "load 2", "[SAVE] Game loaded from slot 2", false},
        {"a load from the menu", loadFromMenu, true, chooseSlot2, 1, "load 2", "[SAVE] Game loaded from slot 2", false},
        {"a load that fails", loadFromMenu, false, chooseSlot2 + dismiss, 0, "load 2",
         "[SAVE] ERROR: the game could not be loaded from slot 2", true},
    };
    textDrawnHook = recordText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveAnswer = c.answer;
        saveCalls.clear();
        textsDrawn.clear();
        LogCapture log;
        EXPECT_EQ(play(c.inputs, c.flow), c.result);
        const std::string text = log.text();
        EXPECT_FALSE(ranOutOfInput);
        EXPECT_EQ(saveCalls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
        EXPECT_EQ(countOf(text, c.logPart), 1) << text;
        bool told = false;
        for (const std::string& drawn : textsDrawn)
            told = told || drawn.find("could not be") != std::string::npos;
        EXPECT_EQ(told, c.toldThePlayer);
    }
}

} // namespace
