// The pause menu of the first four games: its rows per game under the keys and the mouse, the
// switches, save, load and quit, the options file written on closing, where entries are drawn and
// hit, and the game's thumbnail.
#include "menuKit.h"

#include "audio/audio.h"
#include "support/logCapture.h"
#include "support/soundProbe.h"
#include "support/spriteBankWriter.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace menuKit;

namespace {

// What the menu called beyond itself, in order: "save", "load", "quit", and the menu sounds heard
// (played while sound is on) by name without ".wav".
std::vector<std::string> calls;
// What recordLoad answers: 0 stands for a load the player cancelled, which keeps the menu open,
// and 1 for a completed one, which closes it. SetUp puts it back to 0.
int32_t loadResult = 0;

int32_t recordSave() {
    calls.push_back("save");
    return 1;
}
// The two wordings let a test notice the wrong inGame argument: the expected lists hold plain
// "load", so a menu that passed false would fail the comparison.
int32_t recordLoad(bool inGame) {
    calls.push_back(inGame ? "load" : "load from the menu");
    return loadResult;
}
void recordQuit() { calls.push_back("quit"); }
// Sounds asked for while soundOn is 0 are dropped here, so the list also shows whether the switch
// was flipped before or after its sound was asked for.
void recordSound(const char* path) {
    if (!soundOn)
        return;
    // A path without ".wav" is kept whole: find then returns npos, and substr takes everything.
    std::string name = path;
    calls.push_back(name.substr(0, name.find(".wav")));
}

// An empty list gives an empty string, and no space leads or trails, so the result can be compared
// directly with the expected text of a case.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The texts the menu drew, and the last one highlighted (colour 15, in the third game colour 1).
struct DrawnText {
    int x, y, colour;
    std::string text;
};
std::vector<DrawnText> drawn;
std::string lastHighlighted;
// Each highlighted draw overwrites the last, so once the menu has closed lastHighlighted names the
// row selected in the final frame. The drawn list only grows; a test that reads it clears it
// before drawing.
void recordText(int x, int y, const char* text, int colour) {
    drawn.push_back({x, y, colour, text});
    if (colour == 15 || (colour == 1 && gameId == VELD3))
        lastHighlighted = text;
}

std::string pauseMessages() {
    return "@41:Music on\r\n@42:Music off\r\n@43:Sound off\r\n@44:Sound on\r\n@45:Save\r\n@46:Load\r\n@47:Quit\r\n"
           "@48:Resume\r\n@49:Detail\r\n@53:Difficulty\r\n";
}

// Window position of the middle of a row, given its top in game units.
Input mouseOnRowTop(int top, bool clicked) { return mouseAt(windowX(160), windowY(float(top) + 4), clicked); }

class PauseMenu : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The real services are kept before the recorders replace them, because TearDown has to
        // give them back to whatever test runs next.
        savedServices = pauseMenuServices;
        pauseMenuServices = {recordSave, recordLoad, recordQuit, recordSound};
        calls.clear();
        loadResult = 0;
        drawn.clear();
        lastHighlighted.clear();
        textDrawnHook = recordText;
        musicEnabled = soundOn = 1;
        gameOver = 0;
        menuKeyLatch = false;
        needCameraRefresh = 0;
        std::vector<uint8_t> picture(size_t(screenBytes) + 768, 30); // the third game's menu picture
        writeResources({{17, picture}});
        // Tests that choose no game of their own run in the first game with these texts.
        useGameWithTexts(VELD1, "");
    }
    // The menu's own globals are put back before the base class tears down its part, the reverse
    // of the order in SetUp.
    void TearDown() override {
        pauseMenuServices = savedServices;
        musicEnabled = soundOn = 1;
        gameOver = 0;
        menuKeyLatch = false;
        MenuTest::TearDown();
    }
    // A game with the menu's messages (and more), measured with that game's spacing.
    void useGameWithTexts(GameId game, const std::string& more) {
        useGame(game);
        // The row height must match the game, since the expected rows are built on it: 16 puts the
        // first game's second row at 43 + 16 = 59, 14 puts the third game's at 37 + 14 = 51.
        menuLineHeight = game == VELD1 || game == PIMB ? 16 : 14;
        // Because the first text of a number wins, `more` has to come first: "@47:WWW" in it
        // replaces the usual "@47:Quit".
        const std::string text = more + menuMessages() + pauseMessages(); // the first of a number counts
        ASSERT_GT(buildTextTable(reinterpret_cast<const uint8_t*>(text.data()), text.size(), measureTextWidth), 0);
    }
    // Plays the inputs into one run of the pause menu and returns what was logged meanwhile. The
    // inputs must include a way out of the menu, or ranOutOfInput reports that the script ended
    // first.
    std::string run(const Inputs& inputs) {
        LogCapture log;
        play(inputs, [] {
            runPauseMenu();
            return 0;
        });
        return log.text();
    }
    // The options file as the menu left it, empty when there is none.
    std::string optionsFile() const {
        std::ifstream in(user.file("veld_remaster.cfg"), std::ios::binary);
        std::stringstream text;
        // With no file the stream yields nothing and the text stays empty, so a test can compare
        // with "" to show that nothing was written.
        text << in.rdbuf();
        return text.str();
    }

    // Without a user folder the options file is written in the current one.
    ScratchFolder user;
    // Must stay declared after `user`: members are built in declaration order, so the folder's
    // path exists here, and they are destroyed in reverse, so this one goes before the folder
    // does.
    CurrentDirectory inUser{user.path()};

private:
    PauseMenuServices savedServices{};
};

Inputs times(const Inputs& inputs, int count) {
    Inputs all;
    for (int i = 0; i < count; ++i)
        all = all + inputs;
    return all;
}

// Each case runs the menu from opening to closing and checks the recorded calls, the last
// highlighted row and the switches. The inputs are therefore written as whole visits that end in
// Esc, quit or a click on quit.
TEST_F(PauseMenu, RowsSwitchesAndWaysOutPerGame) {
    struct Case {
        const char* name;
        GameId game;
        Inputs inputs;
        std::string calls, highlighted;
        // The defaults describe a visit that changes no switch and does not end the game, so a
        // case spells these out only when it expects otherwise.
        int musicAfter = 1, soundAfter = 1, gameOverAfter = 0;
    };
    const Inputs up = press(0, kUp), down = press(0, kDown), enter = press(kEnter), esc = press(kEsc);
    const Inputs left = press(0, kLeft), right = press(0, kRight);
    // A switch is heard as one more Navigation: three downs reach the music row of the first game,
    // right turns it off, and four are expected. The third game's extra Difficulty row moves sound
    // from the fourth down to the fifth; turning it off there silences both that move and the Esc,
    // which leaves five Navigation and no Back. After Difficulty is entered two Esc are pressed
    // but one Back is expected, so one of them passes without a recorded sound.
    const std::vector<Case> cases = {
        {"up on resume selects quit, down on quit resume", VELD1, up + down + enter, "Navigation Navigation Select", "Resume"},
        {"Esc resumes", VELD1, esc, "Back", "Resume"},
        {"quit ends the first game", VELD1, up + enter, "Navigation Select", "Quit", 1, 1, 1},
        {"quit ends the second game", VELD2, up + enter, "Navigation Select", "Quit", 1, 1, 1},
        {"the detail entry does nothing", VELD3, up + up + enter + esc, "Navigation Navigation Select Back", "Detail"},
        {"quit ends the third game", VELD3, up + enter, "Navigation Select", "Quit", 1, 1, 1},
        {"quit ends the spin-off's program", PIMB, up + enter, "Navigation Select quit", "Quit"},
        {"save stays in the menu", PIMB, down + enter + esc, "Navigation Select save Back", "Save"},
        {"a cancelled load stays in the menu", VELD2, down + down + enter + esc, "Navigation Navigation Select load Back",
         "Load"},
        {"a held direction moves once", VELD1, repeat(hold(0, kDown), 6) + repeat(nothing(), 2) + enter + esc,
         "Navigation Select save Back", "Save"},
        {"the third game's difficulty after load", VELD3, times(down, 3) + enter + esc + esc,
         "Navigation Navigation Navigation Select Back", "Difficulty"},
        {"music switches off and on with right and left", VELD1, times(down, 3) + right + esc,
         "Navigation Navigation Navigation Navigation Back", "Music off", 0},
        {"music off and on again", VELD2, times(down, 3) + left + right + esc,
         "Navigation Navigation Navigation Navigation Navigation Back", "Music on"},
        {"Enter does not switch the music", VELD1, times(down, 3) + enter + esc, "Navigation Navigation Navigation Select Back",
         "Music on"},
        {"sound off is silent, on plays the move", VELD1, times(down, 4) + left + enter + right + esc,
         "Navigation Navigation Navigation Navigation Navigation Back", "Sound on"},
        {"sound stays off", VELD3, times(down, 5) + right + esc, "Navigation Navigation Navigation Navigation Navigation",
         "Sound off", 1, 0},
        {"a held action button acts once, on a row that does nothing too", VELD1,
         times(down, 5) + repeat(hold(0, 0, 1), 8) + repeat(nothing(), 2) + esc,
         "Navigation Navigation Navigation Navigation Navigation Select Back", "Detail"},
        {"left and right elsewhere do nothing", VELD1, right + left + down + right + esc, "Navigation Back", "Save"},
        {"a click on a row acts on it", VELD1, Inputs{mouseOnRowTop(60, true), nothing()} + esc, "Select save Back", "Save"},
        {"a click acts on the row it is on, not on the keys' selection", VELD1,
         Inputs{mouseOnRowTop(44, false)} + up + Inputs{mouseOnRowTop(44, true), nothing(), nothing()}, "Navigation Select",
         "Quit"},
        {"the mouse moved onto a row selects it in the third game", VELD3,
         Inputs{mouseAt(windowX(2), windowY(2)), mouseOnRowTop(37 + 14 * 3, false)} + enter + esc + esc,
         "Select Back", "Difficulty"},
    };
    RecordingMusicPlayers music; // switching the music off asks for none
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useGameWithTexts(c.game, "");
        // Earlier cases leave these changed, the music off or the game over, so each case starts
        // again from the same state.
        musicEnabled = soundOn = 1;
        gameOver = 0;
        calls.clear();
        lastHighlighted.clear();
        const std::string log = run(settle() + c.inputs);
        EXPECT_FALSE(ranOutOfInput) << "the menu did not end\n" << log;
        EXPECT_EQ(joined(calls), c.calls);
        EXPECT_EQ(lastHighlighted, c.highlighted);
        EXPECT_EQ(musicEnabled, c.musicAfter);
        EXPECT_EQ(soundOn, c.soundAfter);
        EXPECT_EQ(gameOver, c.gameOverAfter);
        // A depth above 0 would mean that a freeze was not given back on this way out.
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        EXPECT_EQ(needCameraRefresh, 2);
        EXPECT_EQ(countOf(log, "[CFG] Settings saved"), 1) << log;
    }
}

TEST_F(PauseMenu, ClosingSavesTheOptionsAndACompletedLoadLeavesAtOnce) {
    options.musicVolume = 37;
    std::string log = run(settle() + press(kEsc));
    EXPECT_NE(optionsFile().find("audio.musicVolume = 37"), std::string::npos) << optionsFile();

    // The first run wrote this file; without removing it, the check for an empty file after the
    // load would see the old one.
    std::remove(user.file("veld_remaster.cfg").c_str());
    loadResult = 1;
    // Cleared again so that the 2 expected below has to come from the run that ends in a load.
    needCameraRefresh = 0;
    // The two Esc after Enter are meant to stay unread. A menu that went on after the load would
    // consume them and add a Back to the calls.
    log = run(settle() + press(0, kDown) + press(0, kDown) + press(kEnter) + press(kEsc) + press(kEsc));
    // The leading Back belongs to the first run, as the calls are not cleared between the two.
    EXPECT_EQ(joined(calls), "Back Navigation Navigation Select load") << "the presses after the load are the game's";
    EXPECT_FALSE(ranOutOfInput);
    EXPECT_EQ(optionsFile(), "") << "a load leaves the options file alone";
    EXPECT_EQ(countOf(log, "[MENU] Pause menu: a saved game was loaded"), 1) << log;
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    EXPECT_EQ(needCameraRefresh, 2);
}

TEST_F(PauseMenu, SwitchingTheMusicOffEndsTheRequestedMusic) {
    RecordingMusicPlayers music;
    // A piece must be current for switching off to have something to end.
    currentMusic = 5;
    const std::string log =
        run(settle() + press(0, kDown) + press(0, kDown) + press(0, kDown) + press(0, kRight) + press(0, kLeft) + press(kEsc));
    EXPECT_EQ(musicEnabled, 1);
    // Still -1 although the music was switched on again: the menu does not bring back the piece
    // that was playing.
    EXPECT_EQ(currentMusic, -1);
    EXPECT_EQ(countOf(log, "[MUSIC] Music -1 requested"), 1) << "only switching off asks for no music\n" << log;
}

TEST_F(PauseMenu, EntriesAreDrawnAndHitInEachGamesRows) {
    struct Case {
        GameId game;
        int selection;
        std::vector<std::string> texts; // in order
        int firstY, step;
        int selectedColour;
    };
    const std::vector<std::string> older = {"Resume", "Save", "Load", "Music off", "Sound on", "Detail", "Quit"};
    const std::vector<Case> cases = {
        {VELD1, pauseSave, older, 43, 16, 15},
        {PIMB, pauseQuit, older, 43, 16, 15},
        {VELD3, pauseDifficulty, {"Resume", "Save", "Load", "Difficulty", "Music off", "Sound on", "Detail", "Quit"}, 37, 14, 1},
    };
    // Nine one-pixel pieces fill the bank; pieces 1 and 2 are then given their own sizes and
    // colours, 40 and 41, so that the left and right pointers can be told apart on the screen.
    std::vector<SpriteSpec> pieces(9, SpriteSpec{1, 1, {9}});
    pieces[1] = {3, 2, std::vector<uint8_t>(6, 40)};
    pieces[2] = {4, 6, std::vector<uint8_t>(24, 41)};
    // This vector owns the bytes that frameSpriteBank points into, so it has to live until the
    // pointer is cleared at the end of the test.
    std::vector<uint8_t> pointers = writeSpriteBank(pieces);
    frameSpriteBank = pointers.data();
    frameSpriteBankSize = int32_t(pointers.size());
    // Music off with sound on makes the two switch rows show different states, matching "Music
    // off" and "Sound on" in the expected texts.
    musicEnabled = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        useGameWithTexts(c.game, "");
        std::vector<uint8_t> picture(size_t(screenBytes), 30);
        pauseMenuPicture = c.game == VELD3 ? picture.data() : nullptr;
        clearScreenBuffers();
        drawn.clear();
        drawPauseMenu(c.selection);
        // Every entry once as a shadow line a pixel lower in colour 4; the selected one over its own.
        std::vector<std::string> shadows;
        for (const DrawnText& d : drawn)
            if (d.colour == 4)
                shadows.push_back(d.text);
        EXPECT_EQ(shadows, c.texts);
        for (size_t i = 0; i < c.texts.size() && i < drawn.size(); ++i) {
            // Index to id and back must agree for each row shown, and the row's height on screen
            // must follow from its index alone.
            const int id = getPauseEntryId(int(i));
            EXPECT_EQ(getPauseEntryIndex(id), int(i));
            EXPECT_EQ(getPauseEntryY(id), c.firstY + c.step * int(i));
            // One pixel below the text's top lies inside the row in all three games, also where
            // rows begin at that very pixel.
            testMouse = {true, windowX(200), windowY(float(c.firstY + c.step * int(i) + 1)), false};
            EXPECT_EQ(hitTestPauseMenu(), id);
        }
        EXPECT_EQ(getPauseEntryId(int(c.texts.size())), -1);
        // In the older games Difficulty has no row and its index is -1; in the third game it sits
        // between Load and the music, at 3.
        EXPECT_EQ(getPauseEntryIndex(pauseDifficulty), c.game == VELD3 ? 3 : -1);
        const auto selected =
            std::find_if(drawn.begin(), drawn.end(), [&](const DrawnText& d) { return d.colour == c.selectedColour; });
        ASSERT_NE(selected, drawn.end());
        EXPECT_EQ(selected->y, getPauseEntryY(c.selection));
        // Rows are hit from one pixel below the text's top (the third game: from its top).
        const int top = c.firstY + (c.game == VELD3 ? 0 : 1), bottom = top + c.step * int(c.texts.size());
        testMouse = {true, windowX(160), windowY(float(top)) - 2, false};
        EXPECT_EQ(hitTestPauseMenu(), -1);
        testMouse = {true, windowX(160), windowY(float(bottom)) - 2, false};
        EXPECT_EQ(hitTestPauseMenu(), getPauseEntryId(int(c.texts.size()) - 1));
        testMouse = {true, windowX(160), windowY(float(bottom)), false};
        EXPECT_EQ(hitTestPauseMenu(), -1);
        if (c.game == VELD3) {
            // "Difficulty" is 2 pixels wide (its two i's): the pointers (3 x 2 and 4 x 6) sit 6
            // pixels either side of it, centred on the 14-pixel line at 79.
            const auto at = [](int x, int y) { return auxScreenBuffer[y * screenWidth + x]; };
            // The text covers columns 159 and 160. Six free pixels to the left put the 3-wide
            // pointer at 150 to 152, six to the right put the 4-wide one at 167 to 170. On the
            // line from 79, a height of 2 starts at 79 + (14 - 2) / 2 = 85 and a height of 6 at
            // 83. The neighbours at 30 show the background picture untouched.
            EXPECT_EQ(at(150, 85), 40);
            EXPECT_EQ(at(152, 86), 40);
            EXPECT_EQ(at(149, 85), 30);
            EXPECT_EQ(at(150, 84), 30);
            EXPECT_EQ(at(167, 83), 41);
            EXPECT_EQ(at(170, 88), 41);
            EXPECT_EQ(at(166, 83), 30);
            EXPECT_EQ(at(167, 82), 30);
        }
    }
    // The last case set this to a picture that was destroyed with its loop pass, so it must not
    // stay set.
    pauseMenuPicture = nullptr;
    frameSpriteBank = nullptr;
    frameSpriteBankSize = 0;
}

// Where the paused game's thumbnail goes: a fixed box in the first game and the spin-off; in the
// second game the margin left of the widest entry, 10:16, when it is 40 pixels wide or more. Frame
// pieces of 8 x 8 make the second game's inner box start at x 8; the quit entry's text is the
// widest there (W 7 pixels, A 5): 208 pixels leave a margin of 40, 210 one of 39.
TEST_F(PauseMenu, WhereTheThumbnailGoes) {
    struct Case {
        GameId game;
        std::string quitText;
        int left, top, right, bottom; // -1: no thumbnail
    };
    // The first case has a very wide quit text and still expects the fixed box. With the margin of
    // 40, an 8-pixel frame piece on either side leaves 24 columns, 18 to 41.
    const std::vector<Case> cases = {
        {VELD1, std::string(30, 'W'), 23, 23, 136, 91},
        {PIMB, "Quit", 23, 23, 136, 91},
        {VELD2, "Quit", 18, 18, 145, 91},
        {VELD2, std::string(29, 'W') + "A", 18, 18, 41, 25},
        {VELD2, std::string(30, 'W'), -1, -1, -1, -1},
    };
    std::vector<SpriteSpec> pieces(9, SpriteSpec{8, 8, std::vector<uint8_t>(64, 9)});
    std::vector<uint8_t> bank = writeSpriteBank(pieces);
    frameSpriteBank = bank.data();
    frameSpriteBankSize = int32_t(bank.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.game << ": " << c.quitText);
        useGameWithTexts(c.game, "@47:" + c.quitText + "\r\n");
        // The value 200 marks the picture, while the frame pieces use 9, so the extent of the 200s
        // on the screen is the extent of the thumbnail.
        std::memset(secondPictureBuffer, 200, size_t(screenBytes));
        clearScreenBuffers();
        drawPauseMenu(pauseResume);
        // Starts inside out, so that the first marked pixel sets all four edges; if there is none,
        // right stays -1, which the case without a thumbnail checks.
        int left = 320, top = 200, right = -1, bottom = -1;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                if (auxScreenBuffer[y * screenWidth + x] == 200)
                    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        if (c.left < 0) {
            EXPECT_EQ(right, -1) << "no thumbnail";
        } else {
            EXPECT_EQ(left, c.left);
            EXPECT_EQ(top, c.top);
            EXPECT_EQ(right, c.right);
            EXPECT_EQ(bottom, c.bottom);
        }
        EXPECT_EQ(frameInnerRect[0], 8) << "the full frame's box again";
        // 191 is the last row, 199, less the 8 pixels of the bottom frame piece: drawing the
        // thumbnail must not leave a smaller box behind.
        EXPECT_EQ(frameInnerRect[3], 191);
        EXPECT_EQ(clipLeft, 8);
    }
    frameSpriteBank = nullptr;
    frameSpriteBankSize = 0;
}

// A pixel is a single byte and cannot name both its column and its row, so each box is drawn
// twice, once from each source, and the two results are read together.
TEST_F(PauseMenu, TheThumbnailSamplesThePicture) {
    // Two sources: one holding each pixel's column, one its row (both mod 256).
    std::vector<uint8_t> columns(static_cast<size_t>(screenBytes)), rows(static_cast<size_t>(screenBytes));
    for (int i = 0; i < screenBytes; ++i) {
        columns[size_t(i)] = uint8_t(i % screenWidth);
        rows[size_t(i)] = uint8_t(i / screenWidth);
    }
    struct Probe {
        int x, y, column, row; // column -1: untouched
    };
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        std::vector<Probe> probes;
    };
    // The source pixel is the offset in the box times the screen size over the box size, rounded
    // down: in a box 3 wide, column 1 takes 320 / 3 = 106 and column 2 takes 213. The offset
    // counts from the box's own corner even when that is off the screen: from -10 with 20 columns,
    // screen column 0 takes 10 * 16 = 160.
    const std::vector<Case> cases = {
        {"the whole screen is a copy", 0, 0, 319, 199, {{0, 0, 0, 0}, {319, 199, 319 % 256, 199}, {200, 57, 200, 57}}},
        {"half size takes every other pixel",
         10,
         20,
         169,
         119,
         {{10, 20, 0, 0}, {11, 21, 2, 2}, {169, 119, 318, 198}, {170, 119, -1, -1}}},
        {"a box over the right and bottom edges", 300, 190, 339, 209, {{300, 190, 0, 0}, {319, 199, 152, 90}}},
        {"a box over the left and top edges", -10, -10, 9, 9, {{0, 0, 160, 100}, {9, 9, 304, 190}}},
        {"a third of the width", 0, 0, 2, 199, {{1, 5, 106, 5}, {2, 5, 213, 5}, {3, 5, -1, -1}}},
        {"no width", 50, 50, 49, 60, {{50, 50, -1, -1}, {49, 55, -1, -1}}},
        {"no height", 50, 50, 60, 49, {{50, 50, -1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> byColumn, byRow;
        for (const std::vector<uint8_t>* source : {&columns, &rows}) {
            // 250 marks pixels that were not drawn. Source rows stop at 199, so in the row copy it
            // cannot be a sampled value.
            std::memset(auxScreenBuffer, 250, size_t(screenBytes));
            drawPauseThumbnail(c.x1, c.y1, c.x2, c.y2, source->data());
            (source == &columns ? byColumn : byRow).assign(auxScreenBuffer, auxScreenBuffer + screenBytes);
        }
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            const size_t at = size_t(p.y * screenWidth + p.x);
            // Columns wrap in a byte, so column 319 is expected as 63; rows stay below 256 and
            // need no wrapping.
            EXPECT_EQ(byColumn[at], p.column < 0 ? 250 : p.column % 256);
            EXPECT_EQ(byRow[at], p.row < 0 ? 250 : p.row);
        }
    }
}

} // namespace
