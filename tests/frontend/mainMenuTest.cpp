// The main menu of games 0, 2 and 3 driven frame by frame: keys, the action button and the mouse
// choose rows; held keys count once; the menus time out after their own idle time.
#include "menuKit.h"

#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace menuKit;

namespace {

// The top of a menu row in game units.
int rowTop(GameId game, int row) {
    if (game == VELD1)
        return 76 + row * 16;
    if (game == VELD2)
        return 79 + row * 14;
    return 79 + row * 14;
}
// The mouse over the middle of a row, and a place beside the rows to start from.
Input mouseOnRow(GameId game, int row, bool clicked = false) {
    return mouseAt(windowX(160), windowY(float(rowTop(game, row)) + 5), clicked);
}
Input mouseParked() { return mouseAt(windowX(2), windowY(2)); }

class MainMenu : public MenuTest {
protected:
    int run(GameId game, const Inputs& inputs) {
        useGame(game);
        messageLineHeight = game == VELD1 ? 16 : 14;
        return play(inputs, [] { return runMainMenu(); });
    }
};

TEST_F(MainMenu, KeysActionAndMouseChooseTheRightEntry) {
    struct Case {
        const char* name;
        std::vector<GameId> games;
        Inputs inputs;
        int result;
    };
    const std::vector<GameId> all = {VELD1, VELD2, VELD3};
    const std::vector<Case> cases = {
        {"Enter takes the first entry", all, settle() + press(kEnter), 0},
        {"the action button chooses", all, settle() + press(0, 0, 1), 0},
        {"down, then Enter", all, settle() + press(0, kDown) + press(kEnter), 1},
        {"down held for frames moves once", all, settle() + repeat(hold(0, kDown), 8) + repeat(nothing(), 2) + press(kEnter), 1},
        {"a direction held as the menu opens waits for its release", all,
         repeat(hold(0, kDown), 14) + repeat(nothing(), 2) + press(kEnter), 0},
        {"down from the last entry comes to the first",
         {VELD1, VELD2},
         settle() + press(0, kDown) + press(0, kDown) + press(0, kDown) + press(kEnter),
         0},
        {"up from the first entry goes to the last", {VELD1, VELD2}, settle() + press(0, kUp) + press(kEnter), 2},
        {"the third game's last entry quits", {VELD3}, settle() + press(0, kUp) + press(kEnter), 2},
        {"Esc does nothing", all, settle() + press(kEsc) + press(0, kDown) + press(kEnter), 1},
        {"the mouse hovers a row",
         {VELD1, VELD2},
         settle() + Inputs{mouseParked(), mouseAt(windowX(160), windowY(110))} + press(kEnter),
         2},
        {"a click on a row chooses it", {VELD2}, settle() + Inputs{mouseParked(), mouseOnRow(VELD2, 1, true)}, 1},
        {"a click beside the rows does nothing", all,
         settle() + Inputs{mouseParked(), mouseAt(windowX(160), windowY(30), true)} + press(kEnter), 0},
    };
    for (const Case& c : cases)
        for (GameId game : c.games) {
            SCOPED_TRACE(std::string(c.name) + ", game " + std::to_string(game));
            EXPECT_EQ(run(game, c.inputs), c.result);
            EXPECT_FALSE(ranOutOfInput);
        }
}

TEST_F(MainMenu, HoverNeedsAMoveOfThreeWindowPixels) {
    for (GameId game : {VELD1, VELD2, VELD3}) {
        SCOPED_TRACE(game);
        const float y = windowY(float(rowTop(game, 1)) + 5);
        const float beside = 2 * 7.5f; // game x 7.5: not yet a row
        // Two window pixels onto the row: no hover; three: the row is selected.
        EXPECT_EQ(run(game, settle() + Inputs{mouseParked(), mouseAt(beside, y), mouseAt(beside + 2, y)} + press(kEnter)), 0);
        EXPECT_EQ(run(game, settle() + Inputs{mouseParked(), mouseAt(beside, y), mouseAt(beside + 3, y)} + press(kEnter)), 1);
    }
}

TEST_F(MainMenu, HoverWaitsWhileADirectionOrKeyIsHeld) {
    // The mouse moves onto the third row while run is held, and stays there while Enter is
    // pressed: the selection never follows it, Enter takes the first row.
    const auto onRow2 = [](uint8_t k, uint8_t joy) -> Input {
        return [=] {
            key = k, JoyD = joy, Click = 0;
            testMouse = {true, windowX(160), windowY(110), false};
        };
    };
    for (GameId game : {VELD1, VELD2}) {
        SCOPED_TRACE(game);
        EXPECT_EQ(run(game, settle() +
                                Inputs{mouseParked(), onRow2(0, 0x40), onRow2(0, 0x40), onRow2(kEnter, 0x40),
                                       onRow2(kEnter, 0x40), onRow2(kEnter, 0)} +
                                repeat(nothing(), 2)),
                  0);
        EXPECT_FALSE(ranOutOfInput);
    }
}

TEST_F(MainMenu, TimesOutAfterItsGamesIdleTime) {
    struct Case {
        GameId game;
        Inputs inputs;
        int minFrames, maxFrames; // when the menu gave up
    };
    // 15 ticks a frame: 900 ticks are 60 frames, 65536 ticks 4370.
    const Input nudge = mouseAt(windowX(2), windowY(40));
    const Input nudgeBack = mouseAt(windowX(2), windowY(50));
    // The first position the menu sees is only remembered: the mouse is parked at once.
    Inputs nudged = Inputs{nothing(), mouseParked()} + repeat(nothing(), 38) + Inputs{nudge} + repeat(nothing(), 40) +
                    Inputs{nudgeBack} + repeat(nothing(), 100);
    Inputs navigated = repeat(nothing(), 40) + press(0, kDown) + repeat(nothing(), 100);
    const std::vector<Case> cases = {
        {VELD3, repeat(nothing(), 100), 60, 66},      {VELD3, nudged, 81 + 60, 81 + 66}, // every mouse move starts the wait again
        {VELD3, navigated, 42 + 60, 42 + 66}, // and so does every move of the selection
        {VELD1, repeat(nothing(), 4400), 4370, 4376}, {VELD2, repeat(nothing(), 4400), 4370, 4376},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        EXPECT_EQ(run(c.game, c.inputs), -1);
        EXPECT_FALSE(ranOutOfInput);
        EXPECT_GE(framesUsed, c.minFrames);
        EXPECT_LE(framesUsed, c.maxFrames);
    }
}

TEST_F(MainMenu, TheThirdGamesDifficultyEntryOpensItsMenuAndStays) {
    useGame(VELD3);
    LogCapture log;
    const int result = run(VELD3, settle() + press(0, kDown) + press(0, kDown) + press(kEnter) + settle() + press(0, kRight) +
                                      press(kEsc) + settle() + press(0, kDown) + press(kEnter));
    const std::string text = log.text();
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(ranOutOfInput);
    EXPECT_EQ(countOf(text, "[MENU] Difficulty: life 2, hero hits 1, villain hits 1\n"), 1) << text;
}

TEST_F(MainMenu, HighlightPulsesAndWidensAfterAMove) {
    struct Colour {
        uint64_t ms;
        int colour;
    };
    // 100 + trunc(8 |sin(0.004 t)|), worked out with python3's math module.
    for (const Colour& c :
         std::vector<Colour>{{0, 100}, {100, 103}, {196, 105}, {250, 106}, {393, 107}, {785, 100}, {1000, 106}, {123456, 104}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(menuHighlightColour(c.ms), c.colour);
    }
    struct Widening {
        uint64_t elapsed;
        int widening;
    };
    for (const Widening& w : std::vector<Widening>{{0, 0}, {1, 0}, {50, 3}, {125, 6}, {200, 3}, {249, 0}, {250, 0}, {5000, 0}}) {
        SCOPED_TRACE(w.elapsed);
        EXPECT_EQ(menuHighlightWidening(10000 + w.elapsed, 10000), w.widening);
    }
    EXPECT_EQ(menuHighlightWidening(100, 0), 0) << "no move yet: no widening";
}

TEST_F(MainMenu, TheBarSpansTheRowInItsPulsingColour) {
    useGame(VELD1);
    messageLineHeight = 16;
    clearScreenBuffers();
    testMs = 196;            // colour 105
    menuHighlightStart = 71; // 125 ms ago: 6 pixels wider, clamped to 8..311
    drawMenuEntries(1);
    EXPECT_EQ(screenBuffer[92 * 320 + 8], 105);
    EXPECT_EQ(screenBuffer[92 * 320 + 311], 105);
    EXPECT_EQ(screenBuffer[(92 + 16) * 320 + 8], 105) << "the bar's bottom row is included";
    EXPECT_NE(screenBuffer[92 * 320 + 7], 105);
    EXPECT_NE(screenBuffer[92 * 320 + 312], 105);
    testMs = 10000; // long after the move: from 10 to 309
    clearScreenBuffers();
    drawMenuEntries(1);
    const int colour = menuHighlightColour(10000);
    EXPECT_EQ(screenBuffer[92 * 320 + 10], colour);
    EXPECT_EQ(screenBuffer[92 * 320 + 309], colour);
    EXPECT_NE(screenBuffer[92 * 320 + 9], colour);
    EXPECT_NE(screenBuffer[92 * 320 + 310], colour);
}

} // namespace
