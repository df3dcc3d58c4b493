// The start routines of the four older games from their first screen to the games they start:
// what each menu choice and each time-out leads to, as the list of the calls they make.
#include "menuKit.h"

#include "support/logCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace menuKit;

namespace {

// What the routine under test did, in order. The record functions below append to it and the tests
// compare the whole list, so it must be emptied before each run.
std::vector<std::string> calls;
// What recordLoad returns: 1 for a loaded game, 0 for a load the player cancelled.
int32_t loadAnswer = 0;
bool leftThroughPauseMenu = false; // the player quits, or loads a game, in the pause menu of what runs not interactive

// Notes floor, room and mode, with " intro" added if introRunning is set at that moment. Mode 1
// reports success in every case; any other mode reports false when leftThroughPauseMenu is set,
// which is how a test plays a player leaving an opening or a demonstration.
bool recordStart(int floor, int room, int mode) {
    calls.push_back("start " + std::to_string(floor) + " " + std::to_string(room) + " " + std::to_string(mode) +
                    (introRunning ? " intro" : ""));
    return mode == 1 || !leftThroughPauseMenu;
}
// The two texts differ so that a main menu calling with the in-game flag would fail the
// comparison.
int32_t recordLoad(bool inGame) {
    calls.push_back(inGame ? "load in game" : "load");
    return loadAnswer;
}
void recordCamera() { calls.push_back("camera"); }
// Returns at once, as if the loaded game had been played to its end, so the routine goes on to
// what follows a game.
bool recordLoop(int interactive) {
    calls.push_back("loop " + std::to_string(interactive));
    return true;
}
// Raises the flag but ends nothing itself: the routine has to return on its own, and the process
// stays alive for the next case.
void recordQuit() {
    calls.push_back("quit");
    quitRequested.store(true);
}

// Runs whole start routines on scripted input, with the calls that would start, load, play or quit
// replaced by the record functions above.
class StartRoutines : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // These three are file-level variables and outlive the fixture, so a value left by one
        // test would leak into the next.
        calls.clear();
        loadAnswer = 0;
        leftThroughPauseMenu = false;
        // Filled by position: start, load, camera, loop, quit must stay in the order of the
        // struct's fields.
        startRoutineCalls = {recordStart, recordLoad, recordCamera, recordLoop, recordQuit};
    }
    // Runs a start routine with the inputs; what it logged.
    std::string run(GameId game, void (*routine)(), const Inputs& inputs) {
        // The game is chosen before the capture begins, so the returned text covers the routine
        // and not the set-up. play takes a function with a result, hence the lambda that returns
        // 0.
        useGame(game);
        LogCapture log;
        play(inputs, [routine] {
            routine();
            return 0;
        });
        return log.text();
    }
    // 8 is looked up for the current game, not used as an index into CVars, so this is valid only
    // after run() has set the game.
    int16_t hero() const { return CVars[size_t(findCVarIndex(8))]; }
};

// The main menu's quit: up from the first entry to the last (the third game's quit entry too).
Inputs quitChoice() { return settle() + press(0, kUp) + press(kEnter); }
// The chosen hero's description, a book that Enter closes and the hero is taken.
Inputs heroDescription() { return settle() + press(kEnter); }

// Each case is a script of key presses and the exact calls it must cause. All end with quitChoice,
// since the routines come back to the main menu and would otherwise wait there.
TEST_F(StartRoutines, EachMenuChoiceLeadsToItsGame) {
    struct Case {
        const char* name;
        GameId game;
        void (*routine)();
        int32_t loadAnswer;
        Inputs inputs;
        std::vector<std::string> calls;
        // The default lets a case leave this out; only the one about leaving the opening sets it.
        bool leftThroughPauseMenu = false;
    };
    // The first game shows its title before the menu, so its cases need this extra Enter once the
    // fade-in is over.
    const Inputs titleSkipped = titleFadeIn() + press(kEnter);
    // In the first game's new game the Enters are, in turn, title, menu entry, hero and
    // description. The opening is then "start 7 1 0" and the game itself "start 0 0 1"; when the
    // opening reports false, the second call must be absent.
    const std::vector<Case> cases = {
        {"second game: intro, new game, quit",
         VELD2,
         runVeld2Game,
         0,
         settle() + press(kEnter) + quitChoice(),
         {"start 8 0 0", "start 8 7 1", "quit"}},
        {"second game: a loaded game is played, then the menu again",
         VELD2,
         runVeld2Game,
         1,
         settle() + press(0, kDown) + press(kEnter) + quitChoice(),
         {"start 8 0 0", "load", "camera", "loop 1", "quit"}},
        {"third game: its intro, new game, quit",
         VELD3,
         runVeld3Game,
         0,
         settle() + press(kEnter) + quitChoice(),
         {"start 1 0 0 intro", "start 0 12 1", "quit"}},
        {"third game: a cancelled load shows the menu again",
         VELD3,
         runVeld3Game,
         0,
         settle() + press(0, kDown) + press(kEnter) + quitChoice(),
         {"start 1 0 0 intro", "load", "quit"}},
        {"first game: title skipped, left hero, opening, play",
         VELD1,
         runVeld1Game,
         0,
         titleSkipped + settle() + press(kEnter) + settle() + press(kEnter) + heroDescription() + quitChoice(),
         {"start 7 1 0", "start 0 0 1", "quit"}},
        {"first game: the opening left through its pause menu goes back to the menu, not to a new game",
         VELD1,
         runVeld1Game,
         0,
         titleSkipped + settle() + press(kEnter) + settle() + press(kEnter) + heroDescription() + quitChoice(),
         {"start 7 1 0", "quit"},
         true},
        {"first game: Esc at the hero choice goes back to the menu",
         VELD1,
         runVeld1Game,
         0,
         titleSkipped + settle() + press(kEnter) + settle() + press(kEsc) + quitChoice(),
         {"quit"}},
        {"first game: a loaded game",
         VELD1,
         runVeld1Game,
         1,
         titleSkipped + settle() + press(0, kDown) + press(kEnter) + quitChoice(),
         {"load", "camera", "loop 1", "quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // Both answers are set before the run because the routine asks for them while it is
        // running.
        loadAnswer = c.loadAnswer;
        leftThroughPauseMenu = c.leftThroughPauseMenu;
        run(c.game, c.routine, c.inputs);
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(ranOutOfInput) << "the routine did not reach the quit";
        // The third game raises this flag for its intro and must lower it again, or later starts
        // would be noted as intro too.
        EXPECT_FALSE(introRunning);
    }
}

// The start calls are the same for either hero; the choice shows only in the game variable and in
// the log.
TEST_F(StartRoutines, TheFirstGameTakesTheChosenHero) {
    struct Case {
        Inputs choice;
        int16_t hero; // 1 the left hero, 0 the right one
    };
    // The last case moves right and back left, so it must end like the first: the value follows
    // where the cursor stands, not whether it moved.
    for (const Case& c : std::vector<Case>{{press(kEnter), 1},
                                           {press(0, kRight) + press(kEnter), 0},
                                           {press(0, kRight) + press(0, kLeft) + press(kEnter), 1}}) {
        calls.clear();
        const std::string log = run(VELD1, runVeld1Game,
                                    titleFadeIn() + press(kEnter) + settle() + press(kEnter) + settle() + c.choice +
                                        heroDescription() + quitChoice());
        EXPECT_EQ(calls, (std::vector<std::string>{"start 7 1 0", "start 0 0 1", "quit"}));
        EXPECT_EQ(hero(), c.hero);
        EXPECT_EQ(countOf(log, c.hero == 1 ? "[MENU] Hero chosen: left\n" : "[MENU] Hero chosen: right\n"), 1) << log;
    }
    // Esc leaves the choice: the log tells that no hero was chosen (neither the left one nor another).
    calls.clear();
    const std::string log =
        run(VELD1, runVeld1Game, titleFadeIn() + press(kEnter) + settle() + press(kEnter) + settle() + press(kEsc) + quitChoice());
    EXPECT_EQ(calls, (std::vector<std::string>{"quit"}));
    EXPECT_EQ(countOf(log, "[MENU] Hero choice cancelled with Esc: no hero chosen\n"), 1) << log;
    // The shortened text matches both "Hero chosen" and "Hero choice", so a count of 1 means the
    // cancel line stands alone.
    EXPECT_EQ(countOf(log, "[MENU] Hero cho"), 1) << log;
}

TEST_F(StartRoutines, TimeOutsLeadToADemoTheMenuOrTheIntro) {
    struct Case {
        const char* name;
        GameId game;
        void (*routine)();
        Inputs inputs;
        std::vector<std::string> calls;
        bool leftThroughPauseMenu = false;
    };
    // The waits run a little past the limit: 4385 frames against 4370, and 80 against 60. After
    // the demonstration Enter is held for 30 frames to get past the title, which the case left
    // through the pause menu doesn't need because it lands in the main menu.
    const std::vector<Case> cases = {
        // 65536 ticks are 4370 frames of 15 ticks.
        {"first game: a demonstration, then the title",
         VELD1,
         runVeld1Game,
         titleFadeIn() + press(kEnter) + repeat(nothing(), 4385) + repeat(hold(kEnter), 30) + quitChoice(),
         {"start 7 1 0", "quit"}},
        // The player loads a game in the demonstration's pause menu and quits it there: the main
        // menu, as after any game the player left.
        {"first game: a demonstration left through its pause menu goes back to the menu, not the title",
         VELD1,
         runVeld1Game,
         titleFadeIn() + press(kEnter) + repeat(nothing(), 4385) + quitChoice(),
         {"start 7 1 0", "quit"},
         true},
        {"second game: the menu again, no intro",
         VELD2,
         runVeld2Game,
         repeat(nothing(), 4400) + quitChoice(),
         {"start 8 0 0", "quit"}},
        // 900 ticks are 60 frames.
        {"third game: the intro again",
         VELD3,
         runVeld3Game,
         repeat(nothing(), 80) + quitChoice(),
         {"start 1 0 0 intro", "start 1 0 0 intro", "quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        leftThroughPauseMenu = c.leftThroughPauseMenu;
        const std::string log = run(c.game, c.routine, c.inputs);
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(ranOutOfInput);
        // Exactly one time-out: the menu shown afterwards must be left by the quit choice, not by
        // waiting again.
        EXPECT_EQ(countOf(log, "[MENU] Main menu: timed out\n"), 1) << log;
    }
}

// Unlike the third game's, this intro makes no start call, so the list holds only the quit and the
// evidence is the log line and the book last shown.
TEST_F(StartRoutines, AnUntouchedTitleShowsTheIntro) {
    const std::string log = run(VELD1, runVeld1Game, repeat(nothing(), 60) + quitChoice());
    EXPECT_EQ(calls, (std::vector<std::string>{"quit"}));
    EXPECT_EQ(countOf(log, "[MENU] Title: ran out untouched\n"), 1) << log;
    EXPECT_EQ(boundBook, 1) << "the intro's text is a bound book";
}

// Called without play or any input: the spin-off goes straight to its game and returns after it,
// with no quit recorded. The line height is zeroed first so that the 16 can only come from the
// routine.
TEST_F(StartRoutines, TheSpinOffPlaysItsOneGame) {
    useGame(PIMB);
    menuLineHeight = 0;
    runPimbGame();
    EXPECT_EQ(calls, (std::vector<std::string>{"start 16 1 1"}));
    EXPECT_EQ(menuLineHeight, 16);
}

// The games are run so that neighbours differ, 14, 16, 14: a routine that failed to set its height
// would show the one left by the game before.
TEST_F(StartRoutines, EachGameSetsItsMenuLineHeight) {
    run(VELD2, runVeld2Game, quitChoice());
    EXPECT_EQ(menuLineHeight, 14);
    run(VELD1, runVeld1Game, titleFadeIn() + press(kEnter) + quitChoice());
    EXPECT_EQ(menuLineHeight, 16);
    run(VELD3, runVeld3Game, quitChoice());
    EXPECT_EQ(menuLineHeight, 14);
}

} // namespace
