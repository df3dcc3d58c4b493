// The fifth game's start routine, main menu and in-game menu: keys, mouse and hover as the player
// uses them frame by frame, the choices they lead to through recording fakes, and the 640 x 400
// drawing handed to the custom pictures once per change.
#include "orvaneKit.h"

#include "support/logCapture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvaneKit;

namespace {

// The centre of a row's button.
float rowX(int row) { return float(orvaneMenuEntries[row].x + 25); }
// Twenty-five across and twenty down from a row's corner is well inside its 52 by 47 hit area, so
// a point 4 further right, as one case below uses, still falls on the same row.
float rowY(int row) { return float(orvaneMenuEntries[row].y + 20); }

// Fills the archive so that a drawing shows which picture was used: a highlighted picture is 52 x
// 47 in colour 100 + row, a normal one 50 x 45 in colour 120 + row. Tests that change an entry
// must write the archive again, because it is already written when they begin.
class OrvaneMenuTest : public OrvaneTest {
protected:
    void SetUp() override {
        OrvaneTest::SetUp();
        // The edition is judged from the camera archive, so what an earlier test's cameras led to
        // must be dropped before this one runs.
        forgetWindowsEditionCameras();
        entries[1] = backgroundEntry(16);
        for (int row = 0; row < 8; ++row) {
            entries[orvaneMenuEntries[row].highlighted] = solidPicture(52, 47, uint8_t(100 + row));
            entries[orvaneMenuEntries[row].normal] = solidPicture(50, 45, uint8_t(120 + row));
        }
        writeOrvaneResources();
    }
    void TearDown() override {
        // The hook is global; left set, it would go on recording for the tests that follow.
        pictureAtOwnSizeHook = nullptr;
        forgetWindowsEditionCameras();
        OrvaneTest::TearDown();
    }
    // A first camera record in CAMERA00: the data is the Windows edition.
    void useWindowsEdition() {
        PakWriter cameras;
        cameras.addStored({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        cameras.addStored(std::vector<uint8_t>(16, 0));
        cameras.addStored(std::vector<uint8_t>(16, 0));
        scratch.writePak("CAMERA00", cameras);
        // This has to come after the archive is written, so that the next question about the
        // edition is answered from the new CAMERA00.
        forgetWindowsEditionCameras();
    }
    // "640/OBR_RESS" with a background of `size` bytes and the highlighted pictures at 640 x 400.
    void writeHighResolution(int size) {
        PakWriter pak;
        // Only entry 1, the background, depends on `size`. The pictures are 104 x 94, exactly
        // twice the 52 x 47 of the plain highlighted ones.
        for (int i = 0; i < 116; ++i)
            pak.addStored(i == 1 ? std::vector<uint8_t>(size_t(size), 7) : solidPicture(104, 94, uint8_t(i)));
        scratch.writePak("640/OBR_RESS", pak);
    }
};

// Mode 0 is the menu at the start and mode 1 the one in game; `result` is the chosen row, or -1
// when the menu was cancelled.
struct MenuCase {
    const char* name;
    int mode;
    Inputs inputs;
    int result;
};

} // namespace

TEST_F(OrvaneMenuTest, KeysAndMouseChooseRows) {
    const Inputs start = repeat(nothing(), 6); // the fade in
    // The selection begins at row 0. Right steps as down does and left as up, so down then right
    // gives 2, and left alone wraps to 7. In the hover case the first held frame steps from 0 to 1
    // and the mouse then crosses row 5 without effect; the two still wheel frames let go of the
    // key and take the mouse off the window, so enter gives 1.
    const std::vector<MenuCase> cases = {
        {"holding down moves one row", 0, start + repeat(hold(0, kDown), 6) + Inputs{nothing()} + press(kEnter) + settle(), 1},
        {"a second press moves again", 0, start + press(0, kDown) + press(0, kRight) + press(kEnter) + settle(), 2},
        {"up from 0 wraps to 7, down from 7 to 0", 0, start + press(0, kUp) + press(0, kDown) + press(kEnter) + settle(), 0},
        {"the action button chooses too", 0, start + press(0, kLeft) + press(0, 0, 1) + settle(), 7},
        {"a press released over another row chooses nothing", 1,
         start +
             Inputs{mouseButton(rowX(3), rowY(3), true, true), mouseButton(rowX(3), rowY(3), false, true),
                    mouseButton(rowX(6), rowY(6), false, false)} +
             repeat(nothing(), 3) + press(kEsc) + settle(),
         -1},
        {"a press released over its row chooses it", 1,
         start + Inputs{mouseButton(rowX(4), rowY(4), true, true), mouseButton(rowX(4), rowY(4), false, false)} + settle(), 4},
        {"hovering with a direction held moves nothing", 0,
         start +
             Inputs{holdWithMouse(0, kDown, 5, 190), holdWithMouse(0, kDown, rowX(5), rowY(5)),
                    holdWithMouse(0, kDown, rowX(5) + 4, rowY(5))} +
             repeat(wheel(0), 2) + press(kEnter) + settle(),
         1},
        {"hovering without keys highlights", 0,
         start + Inputs{mouseAt(windowX(5), windowY(190)), mouseAt(windowX(rowX(5)), windowY(rowY(5)))} + press(kEnter) +
             settle(),
         5},
        {"cancel does nothing at the start", 0, start + press(kEsc) + press(0, kDown) + press(kEnter) + settle(), 1},
        {"cancel goes back to the game in game", 1, start + press(kEsc) + settle(), -1},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(play(c.inputs, [&] { return runOrvaneMainMenu(c.mode); }), c.result);
        // The menu must close by the scripted choice itself, not because the script came to its
        // end.
        EXPECT_FALSE(ranOutOfInput);
    }
}

TEST_F(OrvaneMenuTest, HitBoxesRunFromTheCornerFiftyOneAcrossAndFortySixDown) {
    // Edges are tested in pairs, the last point inside and the first outside. Row 0 starts at x
    // 39, so 39 and 39 + 51 = 90 hit while 38 and 91 miss; with its top at y 1, 1 + 46 = 47 hits
    // and 48 misses.
    const struct {
        float x, y;
        int row;
    } points[] = {{39, 1, 0},   {90, 47, 0},  {91, 20, -1},  {38, 20, -1},  {39, 48, -1},   {28, 52, 1},
                  {27, 52, -1}, {281, 47, 7}, {282, 47, -1}, {226, 155, 4}, {227, 156, -1}, {-1, -1, -1}};
    for (const auto& p : points)
        EXPECT_EQ(hitOrvaneMenuRow(p.x, p.y), p.row) << p.x << ", " << p.y;
}

// A short click chooses once 8 ticks have passed since the press; a longer one when it is let go.
TEST_F(OrvaneMenuTest, AMouseChoiceComesEightTicksAfterThePress) {
    // One tick a frame makes the frame count below a tick count; the 40 idle frames come before
    // the press, for the fade in.
    const TimedInputs start = timed(repeat(nothing(), 40), 1);
    // The button is down for `heldFrames` frames, the press included, then up for 20, which leaves
    // a short click enough frames to reach its eighth tick.
    const auto clickFor = [&](int heldFrames) {
        return start + TimedInputs{{mouseButton(rowX(2), rowY(2), true, true), 1}} +
               timed(repeat(mouseButton(rowX(2), rowY(2), false, true), heldFrames - 1), 1) +
               timed(repeat(mouseButton(rowX(2), rowY(2), false, false), 20), 1);
    };
    EXPECT_EQ(playTimed(clickFor(2), [] { return runOrvaneMainMenu(0); }), 2);
    // Kept now because the next play counts its frames anew.
    const int shortClick = framesUsed;
    EXPECT_EQ(playTimed(clickFor(12), [] { return runOrvaneMainMenu(0); }), 2);
    // Held for 2 ticks, the click is chosen at tick 8; held for 12, it is chosen on release at
    // tick 12. All else is equal, so the second run takes 4 frames more.
    EXPECT_EQ(framesUsed - shortClick, 12 - 8);
}

TEST_F(OrvaneMenuTest, WithoutItsBackgroundTheMenuQuitsAtTheStartAndReturnsInGame) {
    // One byte short of a full picture and palette counts as no background. The menu then answers
    // without any input: 7, the quit row, at the start, and -1, the same as cancel, in game.
    entries[1] = std::vector<uint8_t>(size_t(kOrvaneBackgroundBytes - 1), 0);
    writeOrvaneResources();
    EXPECT_EQ(play({}, [] { return runOrvaneMainMenu(0); }), 7);
    EXPECT_EQ(play({}, [] { return runOrvaneMainMenu(1); }), -1);
}

// Windows edition: the other rows' normal pictures under the highlighted row's picture, pressed one
// pixel right and down; the same drawn by the peer.
TEST_F(OrvaneMenuTest, TheScreenMatchesThePeersDrawing) {
    useWindowsEdition();
    entries[1] = backgroundEntry(16);
    // Only the pixels are made one colour, to match the peer's plain picture of colour 3; the
    // palette behind them stays.
    std::fill(entries[1].begin(), entries[1].begin() + screenBytes, uint8_t(3));
    writeOrvaneResources();
    EXPECT_EQ(play(repeat(nothing(), 6) + Inputs{hold(kEnter)} + repeat(nothing(), 4), [] { return runOrvaneMainMenu(0); }), 0);
    std::string requests = "picture 320 200 3\n";
    // Row 0 is the one enter chose, so it alone gets the highlighted picture and the one pixel
    // shift. The point's y is h - 1 because a part stands on its point, which puts its top row at
    // the y given to draw.
    for (int row = 0; row < 8; ++row) {
        const bool pressed = row == 0;
        const spriteKit::Part part = pressed ? solidPart(52, 47, 100) : solidPart(50, 45, uint8_t(120 + row));
        const int h = int(part.rows.size());
        requests += "animation " + animationJson({{{1, 0, {{0, int16_t(h - 1)}}}}}, {part}) + "\ndraw " +
                    std::to_string(orvaneMenuEntries[row].x + pressed) + " " +
                    std::to_string(orvaneMenuEntries[row].y + pressed) + "\n";
    }
    const auto answers = peer(scratch, requests + "dump\n");
    // Each of the eight draws answers with one line and the dump with another, so the pixels are
    // the ninth answer, at index 8.
    ASSERT_EQ(answers.size(), 9u);
    EXPECT_EQ(hex(std::vector<uint8_t>(auxScreenBuffer, auxScreenBuffer + screenBytes)), answers[8]);
}

namespace {
struct OwnSizeCall {
    std::string name;
    int number;
    uint8_t firstRed;
};
// Kept outside the test because the hook's lambda captures nothing.
std::vector<OwnSizeCall> ownSizeCalls;
} // namespace

TEST_F(OrvaneMenuTest, TheHighResolutionMenuIsHandedOverOncePerChange) {
    useWindowsEdition();
    pictureAtOwnSizeHook = [](const char* name, int number, const uint8_t* rgba, int width, int height, const uint8_t*) {
        // A failed ASSERT leaves only the lambda, so a picture of the wrong size is not recorded
        // and the count of calls below fails too.
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 400);
        ownSizeCalls.push_back({name, number, rgba[0]});
    };
    // 100 frames: two steps down, then a choice.
    const Inputs inputs = repeat(nothing(), 30) + press(0, kDown) + repeat(nothing(), 30) + press(0, kDown) +
                          repeat(nothing(), 26) + press(kEnter) + repeat(nothing(), 4);
    // The first size is exactly 640 x 400 pixels plus a 768-byte palette. One byte less makes the
    // menu fall back to 320 x 200 and hand nothing over, while the same keys still choose row 2.
    for (const int size : {640 * 400 + 768, 640 * 400 + 767}) {
        SCOPED_TRACE(size);
        ownSizeCalls.clear();
        writeHighResolution(size);
        LogCapture log;
        EXPECT_EQ(play(inputs, [] { return runOrvaneMainMenu(0); }), 2);
        const std::string text = log.text();
        if (size == 640 * 400 + 768) {
            EXPECT_NE(text.find("[MAIN] Orvane menu: Windows edition, made at 640 x 400 too"), std::string::npos);
            ASSERT_EQ(ownSizeCalls.size(), 4u);
            // The numbers fit twice the row, plus one once it is pressed: rows 0, 1 and 2 give 0,
            // 2 and 4, and choosing row 2 gives 5. The many idle frames between them add no call.
            const int states[] = {0, 2, 4, 5};
            for (size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(ownSizeCalls[i].name, "COINS");
                EXPECT_EQ(ownSizeCalls[i].number, states[i]);
            }
        } else {
            EXPECT_NE(text.find("[MAIN] Orvane menu: Windows edition, 320 x 200"), std::string::npos);
            EXPECT_TRUE(ownSizeCalls.empty());
        }
    }
}

TEST_F(OrvaneMenuTest, TheStartRoutinePlaysTheVideosAndSaveDoesNothingThere) {
    LogCapture log;
    // Down and enter choose save, after which the menu shows again. It starts from row 0 once
    // more, so a single up wraps to 7 and enter quits.
    play(repeat(nothing(), 6) + press(0, kDown) + press(kEnter) + repeat(nothing(), 8) + press(0, kUp) + press(kEnter) + settle(),
         [] {
             runOrvaneGame();
             return 0;
         });
    const std::string text = log.text();
    EXPECT_EQ(calls.videos, (std::vector<int>{0, 1}));
    EXPECT_TRUE(calls.writes.empty());
    EXPECT_NE(text.find("[MAIN] Orvane menu: save\n"), std::string::npos);
    EXPECT_NE(text.find("[MAIN] Orvane menu: quit\n"), std::string::npos);
    EXPECT_EQ(menuLineHeight, 14);
    EXPECT_FALSE(ranOutOfInput);
}

TEST_F(OrvaneMenuTest, ANewGameStartsOnFloorZeroRoomFive) {
    // The fake main loop returns at once and brings the menu back, so the script has to quit with
    // up and enter for the start routine to end.
    play(repeat(nothing(), 6) + press(kEnter) + settle() + press(0, kUp) + press(kEnter) + settle(), [] {
        runOrvaneGame();
        return 0;
    });
    EXPECT_EQ(calls.gamesStarted, (std::vector<std::tuple<int, int, int>>{{0, 5, 1}}));
    EXPECT_FALSE(ranOutOfInput);
}

// In game: a cancelled save shows the menu again; a saved game returns to it; quit and new game
// end the game loop through their requests.
TEST_F(OrvaneMenuTest, TheInGameMenuActsOnItsChoices) {
    // These two entries are needed only here, where a choice leads on to the save screen.
    entries[4] = backgroundEntry(40);
    entries[52] = bodyEntryBytes(FixtureBody{});
    writeOrvaneResources();
    const Inputs toSave = repeat(nothing(), 6) + press(0, kDown) + press(kEnter) + repeat(nothing(), 3);
    // `menus` is how often the menu ran, counted by its log lines: a cancelled save gives 2, one
    // for choosing save and one for the escape that closes the second menu.
    struct InGameCase {
        const char* name;
        Inputs inputs;
        int menus;
        std::vector<int> writes;
        bool gameOverSet, quit, newGame;
    };
    const std::vector<InGameCase> cases = {
        {"cancelled save", toSave + press(kEsc) + repeat(nothing(), 6) + press(kEsc) + settle(), 2, {}, false, false, false},
        {"saved", toSave + press(kEnter) + settle(), 1, {0}, false, false, false},
        {"quit", repeat(nothing(), 6) + press(0, kUp) + press(kEnter) + settle(), 1, {}, true, true, false},
        {"new game", repeat(nothing(), 6) + press(kEnter) + settle(), 1, {}, true, false, true},
    };
    for (const InGameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes' record, the game over flag and both requests are global and would carry one
        // case's outcome into the next.
        calls = {};
        gameOver = 0;
        orvaneQuitRequested = orvaneNewGameRequested = false;
        LogCapture log;
        play(c.inputs, [] {
            runOrvaneGameMenu();
            return 0;
        });
        EXPECT_EQ(countOf(log.text(), "[MAIN] Orvane menu: "), c.menus);
        EXPECT_EQ(calls.writes, c.writes);
        // Quit and new game both set `gameOver`, so the two request flags are what tells them
        // apart.
        EXPECT_EQ(gameOver != 0, c.gameOverSet);
        EXPECT_EQ(orvaneQuitRequested, c.quit);
        EXPECT_EQ(orvaneNewGameRequested, c.newGame);
        EXPECT_EQ(needCameraRefresh, 2);
        // Whichever way the menu was left, every freeze of the game clock must have been undone,
        // or the game would stay stopped.
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
        EXPECT_FALSE(ranOutOfInput);
    }
    // The last case leaves game over and a new game request set, which later tests must not
    // inherit.
    gameOver = 0;
    orvaneQuitRequested = orvaneNewGameRequested = false;
}

// The in-game menu covers the game's picture: while it shows, the game counts a menu screen as open
// (no custom background of the room is drawn through it, its fades are its own), and as before
// once it is closed.
TEST_F(OrvaneMenuTest, TheGameCountsTheInGameMenuOpenWhileItShows) {
    playCoveringTheGame(repeat(nothing(), 6) + press(kEsc) + settle(), [] {
        // The body returns a value because playCoveringTheGame stores the result of play, which a
        // void body could not give.
        runOrvaneGameMenu();
        return 0;
    });
    EXPECT_FALSE(ranOutOfInput);
}
